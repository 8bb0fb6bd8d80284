/*
 * Turns limitation codes into readable lines and shows them in a message box.
 * alertStationLimitation takes the reply kept in the settings store and hands it to explain, which
 * decodes it and looks the codes up in its table. When explain returns nothing, an error box is
 * shown instead.
 */
#include "stationlimitation.h"

#include "foundation/extensions.h"
#include "foundation/settingsstore.h"
#include "service/replyenvelope.h"

#include <QJsonArray>
#include <QStringList>

namespace {

QString storedUserData()
{
    return SettingsStore::instance().getSetting(QStringLiteral("currentUserData"));
}

} // namespace

namespace StationLimitation {

std::optional<QString> explain(const QString &storedReply, const QString &codes)
{
    if (storedReply.isEmpty())
        return std::nullopt;
    const std::optional<ReplyEnvelope> envelope = ReplyEnvelope::decode(storedReply.toUtf8());
    if (!envelope || !envelope->accepted())
        return std::nullopt;
    const QJsonValue table = envelope->data.value(QLatin1String("limitationexplaination"));
    if (!table.isObject())
        return std::nullopt;
    const QJsonObject explanations = table.toObject();

    QStringList lines;
    for (const uint point : codes.toUcs4()) {
        const char32_t code = point;
        const QJsonValue entry = explanations.value(QString::fromUcs4(&code, 1));
        if (entry.isUndefined())
            continue;
        // toArray yields an empty array for a value of another kind, so at() is reached only when
        // two elements are present.
        const QJsonArray parts = entry.toArray();
        if (!entry.isArray() || parts.size() < 2 || !parts.at(0).isString()
            || !parts.at(1).isString())
            return std::nullopt;
        lines.append(parts.at(0).toString() + QStringLiteral(": ") + parts.at(1).toString());
    }
    // With no codes, or only unknown ones, this is an empty text and not nullopt, so the box opens
    // under its normal heading without lines.
    return lines.join(QLatin1Char('\n'));
}

void alertStationLimitation(const QString &codes)
{
    // Copied first: the caller's text may belong to a row or label that a reply replaces while
    // the box is open.
    const QString asked = codes;
    const std::optional<QString> text = explain(storedUserData(), asked);
    if (!text) {
        Extensions::MsgBox(QStringLiteral("错误"), QStringLiteral("获取营业办理限制描述失败！"),
                           QStringLiteral("OK"));
        return;
    }
    Extensions::MsgBox(QStringLiteral("营业办理限制"), *text, QStringLiteral("OK"));
}

} // namespace StationLimitation
