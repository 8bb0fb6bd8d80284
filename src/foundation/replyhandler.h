#pragma once

#include "service/decodedreply.h"

#include <QString>

#include <functional>

// The one way a reply handler treats what its decoder gave: an accepted reply is applied; one
// that is not shows a box (the one message of a malformed reply, or the service's text of a
// refusal headed "错误"), after the handler's own steps for it (notAccepted, given the kind):
// a box runs an event loop in which another reply may close the handler's window.
namespace ReplyHandler {

void showNotAccepted(ReplyKind kind, const QString &confirmString);

template <typename Detail, typename Apply>
void handle(const DecodedReply<Detail> &reply, Apply &&apply,
            const std::function<void(ReplyKind kind)> &notAccepted = {})
{
    if (reply.kind == ReplyKind::Accepted) {
        apply(reply.detail);
        return;
    }
    if (notAccepted)
        notAccepted(reply.kind);
    showNotAccepted(reply.kind, reply.confirmString);
}

} // namespace ReplyHandler
