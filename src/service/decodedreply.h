#pragma once

#include "replyenvelope.h"

#include <QString>

#include <optional>
#include <utility>

// What a reply says, as every decoder gives it: accepted with what the handler applies, refused
// with the service's text, or malformed (not understood).
enum class ReplyKind { Accepted, Refused, Malformed };

template <typename Detail>
struct DecodedReply
{
    using Kind = ReplyKind;

    Kind kind = Kind::Malformed;
    QString confirmString; // the service's text of a refusal
    Detail detail;         // filled when accepted

    static DecodedReply accepted(Detail detail) { return {Kind::Accepted, {}, std::move(detail)}; }
    // Malformed without an envelope, refused with the envelope's text otherwise: what a decoder
    // gives for a reply whose envelope is missing or does not accept.
    static DecodedReply notAccepted(const std::optional<ReplyEnvelope> &envelope)
    {
        if (!envelope)
            return {};
        return {Kind::Refused, envelope->confirmString, {}};
    }
};
