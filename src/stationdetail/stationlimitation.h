#pragma once

#include <QString>

#include <optional>

// Explains a station's service-limitation codes, one code character per limitation, from the
// table the service sent with the last accepted login ("currentUserData").
namespace StationLimitation {

// The explanation lines of the codes, joined by line feeds: element 0 and element 1 of each
// known code's entry joined by ": ", in the order of the codes (a code twice gives its line
// twice); unknown codes are left out. Codes are taken by code point, so a character outside
// the Basic Multilingual Plane is one code. Nothing when the stored reply cannot give an
// explanation: empty, not JSON, not accepted, no table, or an entry of a code asked for that is
// not an array of at least two strings.
std::optional<QString> explain(const QString &storedReply, const QString &codes);

// Shows the explanation in a box headed "营业办理限制", or the failure message.
void alertStationLimitation(const QString &codes);

} // namespace StationLimitation
