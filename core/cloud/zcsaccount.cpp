/*
 * Fills an account record either from another record or from a provider's JSON text; both ways
 * write the same eight fields.
 */
#include "zcsaccount.h"

#include "zjsonparser.h"

#include <QVariantMap>

ZcsAccount::ZcsAccount(QObject* parent) : QObject(parent) {}

void ZcsAccount::copyFrom(const ZcsAccount& other)
{
    if (&other == this)
        return;
    m_referralLink = other.m_referralLink;
    m_displayName = other.m_displayName;
    m_uid = other.m_uid;
    m_country = other.m_country;
    m_email = other.m_email;
    m_quotaShared = other.m_quotaShared;
    m_quota = other.m_quota;
    m_quotaNormal = other.m_quotaNormal;
    setParent(other.parent());
}

// QObject cannot be assigned, so the fields are copied by hand, and the record moves under the
// other's parent as well.
ZcsAccount& ZcsAccount::operator=(const ZcsAccount& other)
{
    copyFrom(other);
    return *this;
}

bool ZcsAccount::parseFromJson(QString json)
{
    bool ok = true;
    const QVariant parsed = ZJsonParser::parse(json, ok);
    if (!ok)
        return false;
    // JSON that is no object gives an empty map here: every field becomes empty or 0 and the
    // result is still true. A single missing key resets just its own field.
    const QVariantMap map = parsed.toMap();
    // StrictMode makes a malformed link an invalid URL instead of repairing it.
    m_referralLink = QUrl(map.value(QStringLiteral("referral_link")).toString(), QUrl::StrictMode);
    m_displayName = map.value(QStringLiteral("display_name")).toString();
    m_uid = map.value(QStringLiteral("uid")).toLongLong();
    m_country = map.value(QStringLiteral("country")).toString();
    m_email = map.value(QStringLiteral("email")).toString();
    m_quotaShared = map.value(QStringLiteral("shared")).toLongLong();
    m_quota = map.value(QStringLiteral("quota")).toLongLong();
    m_quotaNormal = map.value(QStringLiteral("normal")).toLongLong();
    return true;
}
