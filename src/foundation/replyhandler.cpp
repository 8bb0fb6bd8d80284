/*
 * Shows the box for a reply that was not accepted; Accepted is not tested here, so handle filters
 * it first.
 */
#include "replyhandler.h"

#include "extensions.h"

#include "service/replyenvelope.h"

namespace ReplyHandler {

void showNotAccepted(ReplyKind kind, const QString &confirmString)
{
    if (kind == ReplyKind::Malformed)
        showMalformedReply();
    else
        Extensions::MsgBox(QStringLiteral("错误"), confirmString, QStringLiteral("OK"));
}

} // namespace ReplyHandler
