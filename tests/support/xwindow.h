// Driving a top-level X window from outside its program: find it by title,
// read its size, type a key into it and save its pixels as a PNG. Used by
// the run script's screenshot on a virtual display and by the tests.
#pragma once

#include <X11/Xlib.h>

#include <string>

// Polls the window tree until a window titled `title` appears and is mapped,
// or `timeoutMs` passes; returns None then.
Window waitForWindow(Display* display, const std::string& title, int timeoutMs);

// Polls until no mapped window titled `title` is left, as after its program
// has ended: the X server drops a program's windows only once it has seen
// the program's connection close, which may come a moment after the end.
// False if one is still there after `timeoutMs`.
bool waitForNoWindow(Display* display, const std::string& title, int timeoutMs);

// From now on, a request about a window that is gone (its program ended, or
// its toolkit replaced it) fails where it is made, and windowSize and
// grabWindow return false, instead of Xlib's default handler ending this
// whole process. For a program that watches another's window.
void outliveVanishedWindows();

// Moves the window to the screen's top-left corner, as a window manager
// would place it. Without one, a toolkit's default position can leave the
// window hanging a pixel off the screen, and X cannot read such a window.
void placeOnScreen(Display* display, Window window);

bool windowSize(Display* display, Window window, int* width, int* height);

// Focuses the window and presses and releases the key, as a user would;
// with a `modifier` (XK_Shift_L for an upper-case letter, say) that key is
// held down around it. False when the display has no key for either.
bool typeKey(Display* display, Window window, KeySym key, KeySym modifier = NoSymbol);

// Reads the window's pixels as tightly packed RGB rows, top row first.
bool grabWindow(Display* display, Window window, int* width, int* height, std::string* rgb);

bool saveWindowPng(Display* display, Window window, const std::string& path);
