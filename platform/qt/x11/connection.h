#pragma once

#include <cstdlib>
#include <memory>
#include <string_view>

#include <xcb/xcb.h>

// Qt's own connection to the X server, for the few things Qt does not ask of it itself.

// The connection, or null where the windows are not X11 windows.
xcb_connection_t* X11Connection();
inline bool OnX11() { return X11Connection() != nullptr; }

// A reply of libxcb's, which the caller frees.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// An atom by name: asked for first, so that several can be on their way at once, then taken
// (XCB_ATOM_NONE if the server gave none). Atom does both at once.
xcb_intern_atom_cookie_t InternAtom(xcb_connection_t* connection, std::string_view name);
xcb_atom_t AtomFrom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie);
inline xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    return AtomFrom(connection, InternAtom(connection, name));
}
