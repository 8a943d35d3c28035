/*
 * Makes the preview pictures of a store's notes, shows the progress, then looks for fonts that
 * need replacing. A timer set in initGui() starts doThumbnail(), which queues the notes with the
 * renderer of the HTML editor; the renderer's noteDone and idle signals move the bar and lead to
 * finishThumbnails(). If no new font turns up the dialog counts down and closes, otherwise it
 * stays open with the font page. m_working is set only during a run, and renderer signals outside
 * one are ignored. done() ends a run early and bars a later start.
 */
#include "zthumbnaildialog.h"

#include "tolvarhtmleditor.h"
#include "tolvartexteditor.h"
#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "zpreviewrenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by all these dialogs and read while one is built, so setStartDelay() affects only those
// made afterwards.
int gStartDelayMs = 300;

// A font family as it may stand inside a style attribute.
QString familyForStyle(const QString& family)
{
    // Quotes, semicolons and the like would end the attribute or the declaration and let the rest
    // of the name act as markup: "Foo';x" becomes "Foox".
    QString plain = family;
    plain.remove(QRegularExpression(QStringLiteral("[\"';<>&{}]")));
    return plain;
}

} // namespace

ZThumbnailDialog::ZThumbnailDialog(ZNoteStore* store, bool regenerate, QWidget* parent)
    : QDialog(parent), m_store(store), m_regenerate(regenerate)
{
    setObjectName(QStringLiteral("thumbnailDialog"));
    initGui();
}

ZThumbnailDialog::~ZThumbnailDialog() = default;

void ZThumbnailDialog::setStartDelay(int ms)
{
    gStartDelayMs = qMax(0, ms);
}

ZThumbnailDialog* ZThumbnailDialog::showUnasked(ZNoteStore* store, QWidget* parent, bool regenerate)
{
    auto* previews = new ZThumbnailDialog(store, regenerate, parent);
    // The dialog deletes itself once closed, also by its own countdown, so a caller that keeps the
    // returned pointer has to guard it, for example with a QPointer.
    previews->setAttribute(Qt::WA_DeleteOnClose);
    // The user may be typing in a note: the keys go on reaching it. A
    // click on the dialog gives it the keyboard, as to any window.
    previews->setAttribute(Qt::WA_ShowWithoutActivating);
    previews->setWindowModality(Qt::NonModal);
    ZDialogProvider::instance()->showDialog(previews);
    return previews;
}

ZNoteStore* ZThumbnailDialog::store() const
{
    return m_store.data();
}

void ZThumbnailDialog::initGui()
{
    setWindowTitle(tr("Thumbnailing..."));
    resize(520, 480);
    auto* layout = new QVBoxLayout(this);

    auto* processGroup = new QGroupBox(tr("Thumbnail Process"), this);
    auto* processLayout = new QVBoxLayout(processGroup);
    m_progressBar = new QProgressBar(processGroup);
    m_progressBar->setValue(0);
    processLayout->addWidget(m_progressBar);
    layout->addWidget(processGroup);

    auto* summaryGroup = new QGroupBox(tr("Notestore Sumary"), this);
    auto* summaryLayout = new QGridLayout(summaryGroup);
    summaryLayout->setAlignment(Qt::AlignLeft);
    m_categoryCountLabel = new QLabel(summaryGroup);
    m_noteCountLabel = new QLabel(summaryGroup);
    summaryLayout->addWidget(new QLabel(tr("Categories:"), summaryGroup), 0, 0);
    summaryLayout->addWidget(m_categoryCountLabel, 0, 1);
    summaryLayout->addWidget(new QLabel(tr("Notes:"), summaryGroup), 1, 0);
    summaryLayout->addWidget(m_noteCountLabel, 1, 1);
    layout->addWidget(summaryGroup);

    m_pages = new QStackedLayout;
    m_textEditor = new TolvarTextEditor(this);
    m_htmlEditor = new TolvarHtmlEditor(this);
    for (TolvarEditorAbs* editor : {static_cast<TolvarEditorAbs*>(m_textEditor), static_cast<TolvarEditorAbs*>(m_htmlEditor)}) {
        ZPreviewRenderer::setUpEditor(editor);
        m_pages->addWidget(editor);
    }
    m_fontPage = new QFrame(this);
    m_pages->addWidget(m_fontPage);
    m_pages->setCurrentWidget(m_htmlEditor);
    auto* pageRow = new QHBoxLayout;
    pageRow->addStretch();
    pageRow->addLayout(m_pages);
    pageRow->addStretch();
    layout->addLayout(pageRow);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    m_closeButton = new QPushButton(tr("Close"), this);
    // Enabled by finishThumbnails(). The window can still be closed by other means while it works,
    // which done() takes care of.
    m_closeButton->setEnabled(false);
    connect(m_closeButton, &QPushButton::clicked, this, &ZThumbnailDialog::onClose);
    buttonRow->addWidget(m_closeButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    m_autoCloseTimer = new QTimer(this);
    m_autoCloseTimer->setInterval(1000);
    connect(m_autoCloseTimer, &QTimer::timeout, this, &ZThumbnailDialog::onAutoClose);

    // Asked for only after setUpEditor() has run on the editor in the loop above.
    ZPreviewRenderer* renderer = ZPreviewRenderer::of(m_htmlEditor);
    connect(renderer, &ZPreviewRenderer::noteDone, this, &ZThumbnailDialog::onNoteDone);
    connect(renderer, &ZPreviewRenderer::idle, this, &ZThumbnailDialog::onRendererIdle);

    ZDialogTheme::apply(this, true);
    // Deferred even with a delay of 0, as the timer needs the event loop: the caller can connect
    // to thumbnailsDone before the work begins. If the dialog is deleted before that, the call is
    // dropped.
    QTimer::singleShot(gStartDelayMs, this, &ZThumbnailDialog::doThumbnail);
}

bool ZThumbnailDialog::fontPageShown() const
{
    return m_pages->currentWidget() == m_fontPage;
}

void ZThumbnailDialog::doThumbnail()
{
    // The timer may fire after the dialog was closed but not yet deleted, and a second call must
    // not restart a run in progress.
    if (m_working || m_closed)
        return;
    // Set here and not in storeThumbnail(), so only a run started this way ends with the font
    // check and the countdown.
    m_checkFontsAfter = true;
    storeThumbnail(m_store);
}

void ZThumbnailDialog::storeThumbnail(ZNoteStore* store)
{
    m_working = true;
    m_done = 0;
    m_total = 0;
    // No store, like a store without notes, still goes through finishThumbnails(), so that Close
    // is enabled and thumbnailsDone is emitted.
    if (!store) {
        finishThumbnails();
        return;
    }
    const QString folder = store->getStoreRootPath() + QStringLiteral("/thumbnails");
    // Deletes the files directly in the folder, hidden ones included, but no subfolders. A file
    // that cannot be deleted is logged and the run goes on.
    if (m_regenerate) {
        QDir previews(folder);
        for (const QString& name : previews.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!previews.remove(name))
                ZLOG_WARN() << "preview not deleted:" << previews.filePath(name);
        }
    }
    const QList<ZNote*> notes = store->fetchNoteList();
    const QList<ZNoteCategory*> categories = store->fetchCategoryByType(0);
    if (notes.isEmpty()) {
        finishThumbnails();
        return;
    }
    const QString firstPicture = notes.first()->getIconFile();
    if (!firstPicture.isEmpty())
        QDir().mkpath(QFileInfo(firstPicture).absolutePath());
    // Total and range are set before the first note is queued, so a noteDone finds them ready
    // however early it comes.
    m_total = notes.size();
    m_progressBar->setRange(0, notes.size());
    m_progressBar->setValue(0);
    m_categoryCountLabel->setText(QString::number(categories.size()));
    m_noteCountLabel->setText(QString::number(notes.size()));
    for (ZNote* note : notes)
        thumbnailNote(note, m_textEditor, m_htmlEditor);
}

void ZThumbnailDialog::thumbnailNote(ZNote* note, TolvarEditorAbs* textEditor, TolvarEditorAbs* htmlEditor)
{
    Q_UNUSED(textEditor);
    // Only the HTML editor's renderer takes notes, whatever kind they are; without a renderer the
    // note is passed over.
    if (ZPreviewRenderer* renderer = ZPreviewRenderer::of(htmlEditor))
        renderer->enqueue(note);
}

void ZThumbnailDialog::onNoteDone()
{
    if (!m_working)
        return;
    ++m_done;
    // Held at the maximum: with 3 notes a fourth signal leaves the bar at 3, since QProgressBar
    // ignores a value outside its range.
    m_progressBar->setValue(qMin(m_done, m_progressBar->maximum()));
}

void ZThumbnailDialog::onRendererIdle()
{
    if (m_working)
        finishThumbnails();
}

void ZThumbnailDialog::finishThumbnails()
{
    m_working = false;
    // Fills the bar even when fewer notes were reported than were queued.
    m_progressBar->setValue(m_total);
    m_closeButton->setEnabled(true);
    if (m_checkFontsAfter) {
        // Cleared before the check, so that it runs once for each start.
        m_checkFontsAfter = false;
        if (checkFont()) {
            m_countdown = 5;
            m_autoCloseTimer->start();
        }
    }
    // Emitted last, when it is settled whether the countdown runs or the font page is up.
    emit thumbnailsDone();
}

bool ZThumbnailDialog::checkFont()
{
    // The font page is built on the first check only; later checks refill the same list.
    if (!m_fontList) {
        auto* pageLayout = new QVBoxLayout(m_fontPage);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        auto* group = new QGroupBox(tr("Notestore Font"), m_fontPage);
        auto* grid = new QGridLayout(group);
        m_fontList = new QListWidget(group);
        grid->addWidget(m_fontList, 0, 0, 1, 2);
        grid->addWidget(new QLabel(tr("Replace To:"), group), 1, 0);
        m_replaceFontLabel = new QLabel(group);
        m_replaceFontLabel->setTextFormat(Qt::RichText);
        grid->addWidget(m_replaceFontLabel, 1, 1);
        pageLayout->addWidget(group);
    }

    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Settings"));
    m_replaceFontList = settings.value(QStringLiteral("app.replacefontlist")).toStringList();
    m_replaceFont = settings.value(QStringLiteral("app.replacefont")).toString();
    const QString family = familyForStyle(m_replaceFont);
    const QString shown = m_replaceFont.isEmpty() ? tr("the default font") : m_replaceFont;
    m_replaceFontLabel->setText(QStringLiteral("<font style='FONT-SIZE:12pt;FONT-FAMILY:%1;'>%2</font>")
                                    .arg(family, shown.toHtmlEscaped()));

    const QStringList fonts = m_store ? m_store->getIncompatibleFonts() : QStringList();
    m_fontList->clear();
    m_fontList->addItems(fonts);
    bool found = false;
    for (const QString& font : fonts) {
        // With A saved and A and B reported, only B is added and the font page comes up. The next
        // check finds both in the list and returns true. A font reported twice is added once, as
        // the list grows during the loop.
        if (!m_replaceFontList.contains(font)) {
            m_replaceFontList.append(font);
            found = true;
        }
    }
    // Written only when a font was added: an unchanged list is left as it is.
    if (found) {
        settings.setValue(QStringLiteral("app.replacefontlist"), m_replaceFontList);
        settings.setValue(QStringLiteral("app.replacefont"), m_replaceFont);
    }
    settings.endGroup();
    // Written out now, so that the status read next covers the writing as well.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        ZLOG_WARN() << "font replacements not saved:" << settings.fileName();
    // Readers of the cache take the list as text separated by commas.
    ZAppSettings::setQuickValue(QStringLiteral("app.replacefontlist"), m_replaceFontList.join(QLatin1Char(',')));
    ZAppSettings::setQuickValue(QStringLiteral("app.replacefont"), m_replaceFont);

    // False keeps finishThumbnails() from starting the countdown, which leaves the user time to
    // read the list and close the dialog by hand.
    if (found) {
        m_pages->setCurrentWidget(m_fontPage);
        return false;
    }
    return true;
}

void ZThumbnailDialog::onAutoClose()
{
    // Started at 5, the button shows 4 down to 0, and the sixth tick closes the dialog, about six
    // seconds after the work ended.
    --m_countdown;
    if (m_countdown < 0) {
        m_autoCloseTimer->stop();
        close();
        return;
    }
    m_closeButton->setText(tr("Close") + QStringLiteral("(%1)").arg(m_countdown));
}

void ZThumbnailDialog::onClose()
{
    close();
    // Needed for a dialog not made by showUnasked(), which closing alone would not delete. Where
    // both apply, the second request does no harm.
    deleteLater();
}

void ZThumbnailDialog::done(int result)
{
    // Closed while working: the rest is made the next time.
    if (ZPreviewRenderer* renderer = ZPreviewRenderer::of(m_htmlEditor))
        renderer->clear();
    m_working = false;
    m_checkFontsAfter = false;
    // Keeps a start timer that is still pending from beginning a run on the closed dialog.
    m_closed = true;
    m_autoCloseTimer->stop();
    QDialog::done(result);
}
