#ifndef ZMOVEFOLLOW_H
#define ZMOVEFOLLOW_H

#include "tolvarnotegui_global.h"

// A note moved to another category from outside the grid (a tab, a note
// window): the window's category tree and note list are read again from the
// stores at the next turn of the event loop, as after a move from the grid,
// so that neither goes on showing the note where it was. They follow behind:
// the tab or window the move was made in stays in front with the keyboard.
class TOLVARNOTEGUI_EXPORT ZMoveFollow
{
public:
    static void noteMoved();
};

#endif
