#ifndef ZMESSAGEPARAMS_H
#define ZMESSAGEPARAMS_H

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Reading pointer payloads of extension messages. A value counts only when
// it holds a pointer of exactly type T* (no conversion from a base or
// derived pointer type, no text or number) and that pointer is not null;
// otherwise the answer is null.
//
//     ZNote* note = ZMessageParams::pointer<ZNote>(params, "thing");
//     void* slot = ZMessageParams::pointer<void>(params, "userdata");
namespace ZMessageParams {

template <typename T>
T* pointer(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<T*>())
        return nullptr;
    return value.value<T*>();
}

template <typename T>
T* pointer(const QMap<QString, QVariant>& params, const QString& key)
{
    return pointer<T>(params.value(key));
}

} // namespace ZMessageParams

#endif
