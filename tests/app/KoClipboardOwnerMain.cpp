// Another program on the display that owns the clipboard: it offers one
// target with the bytes given in hexadecimal, prints "owner" once the
// clipboard is its own and serves requests until another program takes the
// clipboard or it is killed.
//
//   korvo_clipboard_owner TARGET HEXBYTES

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // Reads pairs of hex digits; a trailing odd digit is dropped, and a pair that does not start
    // with a hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET HEXBYTES\n", argv[0]);
        // Exit code 2 for wrong usage, 1 when there is no display or no ownership.
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom offered = XInternAtom(display, argv[1], False);
    const std::vector<unsigned char> bytes = FromHex(argv[2]);

    // A 1×1 window, never mapped, that serves only as the selection owner.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    // XSetSelectionOwner reports no failure, so ownership is read back.
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "could not own the clipboard\n");
        return 1;
    }
    // Flushed so that a process reading stdout sees "owner" at once.
    std::printf("owner\n");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // SelectionClear means another program took the clipboard.
        if (event.type == SelectionClear)
            return 0;
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // A request with no property gets the target's name as the property.
        reply.property = request.property ? request.property : request.target;
        if (request.target == targets) {
            // TARGETS lists itself and the offered target; Xlib passes format-32 data as longs.
            const long list[2] = {long(targets), long(offered)};
            XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 2);
        } else if (request.target == offered) {
            XChangeProperty(display, request.requestor, reply.property, offered, 8, PropModeReplace,
                            bytes.data(), int(bytes.size()));
        } else {
            // A None property tells the requestor its target is refused.
            reply.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        // Flushed because the loop then blocks in XNextEvent.
        XFlush(display);
    }
}
