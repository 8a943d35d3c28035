#ifndef LISTFIXTURE_H
#define LISTFIXTURE_H

#include "framefixture.h"
#include "zfakenotegui.h"
#include "znotelistview.h"

#include <QtTest>

// The last width is shared by every list: a layout at another width first
// makes sure this one is laid out.
inline void layOut(ZNoteListView& view, int width)
{
    view.freshNoteTableWidth(width + 7);
    view.freshNoteTableWidth(width);
    QCoreApplication::processEvents();
}

// A store with one category of notes, each with a short digest and a
// cell colour, and a list view showing them through a recording window.
struct ListFixture
{
    FrameFixture f;
    ZNoteCategory* category = nullptr;
    QList<ZNote*> notes;
    ZFakeNoteGui gui;
    ZNoteListView view;

    explicit ListFixture(int count)
    {
        category = f.category(QStringLiteral("Inbox"));
        const QStringList colours{QStringLiteral("#fff2b3"), QStringLiteral("#d9f0ff"),
                                  QStringLiteral("#e3f7d4"), QStringLiteral("#ffe0e6")};
        for (int i = 0; i < count; ++i) {
            ZNote* note = f.note(1, QStringLiteral("Note %1").arg(i + 1), QString(), category);
            note->setDigest(QStringLiteral("Weekly plan %1: groceries, the dentist on Tuesday, "
                                           "call the plumber about the kitchen tap.").arg(i + 1));
            note->setStyle(QStringLiteral("znote_preview_style"),
                           QStringLiteral("background-color :") + colours.at(i % colours.size()));
            notes.append(note);
        }
        gui.currCategoryAnswer = category;
        view.setNoteGui(&gui);
    }
    void show(const QSize& size)
    {
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Shown at that size with all its notes, the columns laid out for width.
    void showAll(const QSize& size, int width)
    {
        show(size);
        view.setModelData(notes, false);
        layOut(view, width);
    }
};

#endif
