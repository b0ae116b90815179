// Drops files on a window the way a file manager does, through the XDND
// protocol: enter, position, drop, then hands the file list over as
// text/uri-list and waits for the target to finish.
//   xdnd_drop WINDOW ROOT_X ROOT_Y FILE...
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <thread>

namespace {

xcb_connection_t* connection;

// Interns the name, creating the atom if the server lacks it (only_if_exists is 0), and yields
// XCB_ATOM_NONE when the reply fails.
xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// True when the window has this property with type ATOM. Only one 32-bit item is fetched, since
// presence is all that is checked.
bool isAware(xcb_window_t window, xcb_atom_t aware) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    const bool found = reply != nullptr && reply->value_len > 0;
    std::free(reply);
    return found;
}

// The window itself, or the first of its descendants that takes XDND.
xcb_window_t awareWindow(xcb_window_t window, xcb_atom_t aware, int depth = 0) {
    if (isAware(window, aware)) {
        return window;
    }
    // Recursion stops below five levels of descendants: a window at depth 5 is still checked
    // above, but its children are not.
    if (depth > 4) {
        return XCB_WINDOW_NONE;
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (tree != nullptr) {
        xcb_window_t* children = xcb_query_tree_children(tree);
        // The query lists children in bottom-to-top stacking order, so walking backwards tries the
        // topmost first. The loop stops at the first aware window found.
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == 0; --i) {
            found = awareWindow(children[i], aware, depth + 1);
        }
    }
    std::free(tree);
    return found;
}

// Sends a 32-bit client message to the target's owner only (event mask 0, no propagation) and
// flushes at once, so it leaves before the caller polls for replies.
void sendMessage(xcb_window_t target, xcb_atom_t type, std::uint32_t l0, std::uint32_t l1,
                 std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = type;
    event.data.data32[0] = l0;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

std::string uriOf(const std::string& path) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW ROOT_X ROOT_Y FILE...\n");
        return 2;
    }
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t aware = atom("XdndAware");
    const xcb_atom_t selection = atom("XdndSelection");
    const xcb_atom_t enter = atom("XdndEnter");
    const xcb_atom_t position = atom("XdndPosition");
    const xcb_atom_t status = atom("XdndStatus");
    const xcb_atom_t drop = atom("XdndDrop");
    const xcb_atom_t finished = atom("XdndFinished");
    const xcb_atom_t copy = atom("XdndActionCopy");
    const xcb_atom_t uriList = atom("text/uri-list");

    // Base 0 takes a decimal id or a 0x-prefixed hex id. The drop goes to that window or to an
    // aware descendant that awareWindow finds.
    const auto given = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const xcb_window_t target = awareWindow(given, aware);
    if (target == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "window 0x%x takes no drops\n", given);
        return 1;
    }
    const auto x = static_cast<std::uint32_t>(std::atoi(argv[2]));
    const auto y = static_cast<std::uint32_t>(std::atoi(argv[3]));
    std::string uris;
    for (int i = 4; i < argc; ++i) {
        uris += uriOf(argv[i]) + "\r\n";
    }

    // An unmapped 1x1 window stands as the drag source. It owns XdndSelection and is named in
    // every message, so the target's requests and replies come back here.
    const xcb_window_t source = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // Ownership is taken before XdndEnter, so the target can request the data as soon as it learns
    // of the drag.
    xcb_set_selection_owner(connection, source, selection, XCB_CURRENT_TIME);
    // Per the XDND standard, the top byte of the second word holds the protocol version, 5. Bit 0
    // stays clear, so the three type slots hold the whole list: text/uri-list alone.
    sendMessage(target, enter, source, 5u << 24, uriList, XCB_ATOM_NONE, XCB_ATOM_NONE);
    // Root x goes in the high 16 bits and root y in the low 16; XdndActionCopy is the proposed
    // action.
    sendMessage(target, position, source, 0, (x << 16) | y, XCB_CURRENT_TIME, copy);

    // Polls rather than blocks, so the ten-second deadline can end the wait; an empty poll sleeps
    // 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool dropped = false;
    while (std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Masking with 0x7F drops the bit the server sets on events sent by another client, which
        // is how XDND messages arrive.
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // Only the first XdndStatus is acted on. Bit 0 of its second word says whether the
            // target accepts, and a yes sends the single XdndDrop.
            if (message->type == status && !dropped) {
                if ((message->data.data32[1] & 1) == 0) {
                    std::fprintf(stderr, "the window refused the drop\n");
                    std::free(event);
                    return 1;
                }
                sendMessage(target, drop, source, 0, XCB_CURRENT_TIME, 0, 0);
                dropped = true;
            } else if (message->type == finished) {
                std::free(event);
                std::printf("dropped\n");
                return 0;
            }
        } else if (type == XCB_SELECTION_REQUEST) {
            // Answers each data request. For text/uri-list, the URI list is written as 8-bit data
            // to the requestor's property, or to one named after the target when none is given.
            // Any other target gets a notify with property None, which means refused.
            auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request->time;
            notify.requestor = request->requestor;
            notify.selection = request->selection;
            notify.target = request->target;
            notify.property = XCB_ATOM_NONE;
            if (request->target == uriList) {
                const xcb_atom_t property =
                    request->property != XCB_ATOM_NONE ? request->property : request->target;
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                                    property, uriList, 8, static_cast<std::uint32_t>(uris.size()),
                                    uris.data());
                notify.property = property;
            }
            xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
            xcb_flush(connection);
        }
        std::free(event);
    }
    std::fprintf(stderr, "no answer from the window\n");
    return 1;
}
