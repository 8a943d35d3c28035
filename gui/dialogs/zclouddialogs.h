#ifndef ZCLOUDDIALOGS_H
#define ZCLOUDDIALOGS_H

#include "tolvarnotegui_global.h"

#include <functional>

class QWidget;
class ZCloudStorage;

// Where the pages that attach cloud storages get their dialogs from: the
// sign-in prompt shown when nobody is signed in, and the dialog that
// configures a cloud storage. Whoever provides a dialog registers it here,
// so that the pages do not depend on it; a page offers its entry only while
// the dialog is there.
class TOLVARNOTEGUI_EXPORT ZCloudDialogs
{
public:
    // Asks the user to sign in (may return signed out).
    using LoginPrompt = std::function<void()>;
    // Runs the storage dialog modally; the storage the user configured, or
    // null when none was. The caller owns the storage: it attaches it, or
    // deletes it when the cloud manager does not hold it.
    using StorageDialog = std::function<ZCloudStorage*(QWidget* parent)>;

    // An empty function removes the registered one.
    static void setLoginPrompt(const LoginPrompt& prompt);
    static void setStorageDialog(const StorageDialog& dialog);

    static bool hasStorageDialog();
    // Prompts for a sign-in when nobody is signed in and a prompt is
    // registered; whether somebody is signed in afterwards.
    static bool ensureSignedIn();
    // Runs the storage dialog; null without one.
    static ZCloudStorage* runStorageDialog(QWidget* parent);
};

#endif
