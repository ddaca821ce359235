#include "dragselectionserver.h"

#include <QCoreApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Silent unless asked for (QT_LOGGING_RULES="velk.dragselection.debug=true").
Q_LOGGING_CATEGORY(dragSelection, "velk.dragselection", QtWarningMsg)

// An xcb reply, freed with free() as xcb hands them out.
template<typename Reply>
using ReplyHolder = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyHolder<Reply> hold(Reply *reply)
{
    return ReplyHolder<Reply>(reply, &std::free);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto reply = hold(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

struct DragSelectionServer::Request
{
    xcb_window_t requestor;
    xcb_atom_t target;
    xcb_atom_t property;
    xcb_timestamp_t time;
};

DragSelectionServer::DragSelectionServer(const QObject &dragSource)
    : dragSource(dragSource)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection = x11->connection();
    xdndSelection = internAtom(connection, "XdndSelection");
    xdndAware = internAtom(connection, "XdndAware");
    xdndStatus = internAtom(connection, "XdndStatus");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DragSelectionServer::~DragSelectionServer()
{
    if (connection)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool DragSelectionServer::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        noteDropTarget(message);
        return false;
    }
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    const auto *request = static_cast<const xcb_selection_request_event_t *>(message);
    if (request->selection != xdndSelection || xdndSelection == XCB_ATOM_NONE)
        return false;
    qCDebug(dragSelection, "request from window 0x%x for %s, time %u", request->requestor,
            atomName(request->target).constData(), request->time);
    if (request->time != XCB_CURRENT_TIME || !latestDragData()
        || !turnedAwayByQt(request->requestor)) {
        return false;
    }
    // A requestor of before ICCCM 2 names no property: the answer goes into the target's.
    const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property
                                                                   : request->target;
    answer({request->requestor, request->target, property, request->time});
    return true;
}

// A drop target answers each XdndPosition with an XdndStatus that names the window it takes
// the drop in: the window Qt sends the drag's messages to.
void DragSelectionServer::noteDropTarget(const void *clientMessage)
{
    const auto *status = static_cast<const xcb_client_message_event_t *>(clientMessage);
    if (status->type == xdndStatus && status->format == 32)
        dropTarget = status->data.data32[0];
}

// Qt serves a request with no time from the drop target, or from a window inside it: the
// nearest XdndAware window from the requestor up must be the target.
bool DragSelectionServer::turnedAwayByQt(std::uint32_t requestor) const
{
    for (xcb_window_t window = requestor; window != XCB_WINDOW_NONE;) {
        const auto aware = hold(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, xdndAware, XCB_ATOM_ANY, 0, 0),
            nullptr));
        if (!aware)
            return false; // the window is gone: nobody is left to answer
        if (aware->type != XCB_ATOM_NONE)
            return window != dropTarget;
        const auto tree = hold(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!tree)
            return false;
        if (window == tree->root)
            break;
        window = tree->parent;
    }
    return true;
}

// The drag objects stay after their drop until the target is done with the data; the newest
// child is the latest drag.
QMimeData *DragSelectionServer::latestDragData() const
{
    const QList<QDrag *> drags = dragSource.findChildren<QDrag *>(Qt::FindDirectChildrenOnly);
    return drags.isEmpty() ? nullptr : drags.constLast()->mimeData();
}

QByteArray DragSelectionServer::atomName(std::uint32_t atom) const
{
    const auto reply = hold(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()),
                      xcb_get_atom_name_name_length(reply.get()));
}

// Qt answers a format of the drag's as 8-bit data of the format's own type, in one piece; an
// answer that does not fit one request is refused rather than split.
void DragSelectionServer::answer(const Request &request)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.requestor = request.requestor;
    notify.selection = xdndSelection;
    notify.target = request.target;
    notify.property = XCB_ATOM_NONE;
    notify.time = request.time;

    const QString format = QString::fromLatin1(atomName(request.target));
    QMimeData *data = latestDragData();
    if (data && data->formats().contains(format)) {
        const QByteArray bytes = data->data(format);
        // The data may have been made in the meantime while events went on: the drag is
        // looked up again.
        const std::uint64_t limit = std::uint64_t(xcb_get_maximum_request_length(connection)) * 4
            - sizeof(xcb_change_property_request_t);
        if (latestDragData() && std::uint64_t(bytes.size()) <= limit) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                                request.property, request.target, 8, std::uint32_t(bytes.size()),
                                bytes.constData());
            notify.property = request.property;
        }
    }
    qCDebug(dragSelection, "answered window 0x%x with %s", request.requestor,
            notify.property != XCB_ATOM_NONE ? "the data" : "no data");
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(connection);
}
