/*
 * Keeps one process-wide pair of callbacks, set by whoever provides the dialogs and called by the
 * pages that need them.
 */
#include "zclouddialogs.h"

#include "znotesession.h"

namespace {

struct Registered
{
    ZCloudDialogs::LoginPrompt login;
    ZCloudDialogs::StorageDialog storage;
};

// Created on first use, so registering works even during static initialisation.
Registered& registered()
{
    static Registered all;
    return all;
}

} // namespace

void ZCloudDialogs::setLoginPrompt(const LoginPrompt& prompt) { registered().login = prompt; }
void ZCloudDialogs::setStorageDialog(const StorageDialog& dialog) { registered().storage = dialog; }
bool ZCloudDialogs::hasStorageDialog() { return bool(registered().storage); }

bool ZCloudDialogs::ensureSignedIn()
{
    ZNoteSession* session = ZNoteSession::getInstance();
    if (!session->isUserLogined() && registered().login)
        registered().login();
    // Asked again after the prompt, because the user may have dismissed it.
    return session->isUserLogined();
}

ZCloudStorage* ZCloudDialogs::runStorageDialog(QWidget* parent)
{
    return registered().storage ? registered().storage(parent) : nullptr;
}
