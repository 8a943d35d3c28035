#ifndef ZCSACCOUNT_H
#define ZCSACCOUNT_H

#include "tolvarnotecore_global.h"

#include <QObject>
#include <QString>
#include <QUrl>

// Account information as a provider reports it.
class TOLVARNOTECORE_EXPORT ZcsAccount : public QObject
{
    Q_OBJECT
public:
    explicit ZcsAccount(QObject* parent = nullptr);

    QUrl referralLink() const { return m_referralLink; }
    QString displayName() const { return m_displayName; }
    qint64 uid() const { return m_uid; }
    QString country() const { return m_country; }
    QString email() const { return m_email; }
    qint64 quotaShared() const { return m_quotaShared; }
    qint64 quota() const { return m_quota; }
    qint64 quotaNormal() const { return m_quotaNormal; }

    // Copies every field and takes the other's Qt parent.
    void copyFrom(const ZcsAccount& other);
    ZcsAccount& operator=(const ZcsAccount& other);

    // Reads the top-level keys of a JSON object; false, with nothing
    // changed, when the text is not JSON.
    virtual bool parseFromJson(QString json);

    QUrl m_referralLink;
    QString m_displayName;
    qint64 m_uid = 0;
    QString m_country;
    QString m_email;
    qint64 m_quotaShared = 0;
    qint64 m_quota = 0;
    qint64 m_quotaNormal = 0;
};


#endif
