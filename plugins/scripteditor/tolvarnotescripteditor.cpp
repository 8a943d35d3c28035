/*
 * Answers the host's plug-in calls by logging them and returning true, and on the message "open"
 * builds a fresh ZScriptEditor, connects its two run requests to the slots here and hands it to
 * the main window as a centre tab. Script text and script file names then travel from the editor's
 * signals through these slots to ZNoteGuiBroker, so the editor itself runs nothing.
 */
#include "tolvarnotescripteditor.h"

#include "zlog.h"
#include "znoteguibroker.h"
#include "zscripteditor.h"
#include "ztabmetadata.h"

bool TolvarNoteScriptEditor::install(const QString& path)
{
    ZLOG_DEBUG() << "Ext install" << path;
    return true;
}

bool TolvarNoteScriptEditor::uninstall()
{
    ZLOG_DEBUG() << "Ext uninstall";
    return true;
}

bool TolvarNoteScriptEditor::startup(const QString& extensionDir)
{
    Q_UNUSED(extensionDir);
    ZLOG_DEBUG() << "TolvarNoteScriptEditor startup";
    return true;
}

// Open editor tabs stay.
bool TolvarNoteScriptEditor::shutdown()
{
    ZLOG_DEBUG() << "TolvarNoteScriptEditor shutdown";
    return true;
}

int TolvarNoteScriptEditor::onMessage(const QString& name, const QMap<QString, QVariant>& params)
{
    ZLOG_DEBUG() << "TolvarNoteScriptEditor onMessage" << name;
    if (!params.isEmpty())
        ZLOG_DEBUG() << "params:" << params.size() << "data:" << params;
    // Other messages are ignored and answered with 0, the same value a handled "open" gives, so
    // the result does not tell them apart.
    if (name != QLatin1String("open"))
        return 0;
    auto* editor = new ZScriptEditor;
    connect(editor, &ZScriptEditor::runScript, this, &TolvarNoteScriptEditor::onRunScript);
    connect(editor, &ZScriptEditor::loadScript, this, &TolvarNoteScriptEditor::onLoadScript);
    auto* meta = new ZTabMetaData;
    meta->setType(ZTabMeta_Extension);
    meta->setName(tr("Script Editor"));
    meta->setId(QStringLiteral("scriptEditor"));
    meta->setWidget(editor);
    meta->setIcon(QIcon::fromTheme(QStringLiteral("scripts"), QIcon()));
    ZNoteGuiBroker::getInstance()->addTab2Center(meta);
    return 0;
}

void TolvarNoteScriptEditor::onRunScript(const QString& script)
{
    ZNoteGuiBroker::getInstance()->runScript(script);
}

void TolvarNoteScriptEditor::onLoadScript(const QString& scriptFileName)
{
    ZNoteGuiBroker::getInstance()->runScriptFile(scriptFileName);
}
