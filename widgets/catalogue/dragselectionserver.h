#ifndef DRAGSELECTIONSERVER_H
#define DRAGSELECTIONSERVER_H

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>

class QMimeData;
class QObject;
struct xcb_connection_t;

// Hands the data of a drag out of the catalogue to X11 drop targets that Qt's drag source turns
// away. Qt answers a request for the XdndSelection that carries no time (CurrentTime) only when
// it comes from the window the drag's messages go to or from a window inside it. GTK 4
// programs (GNOME Files) ask with no time from a window of their own outside the one they take
// the drop in: Qt answers "no data" without asking the drag's QMimeData, and the drop brings
// nothing.
//
// While the application is on X11, this filter on its xcb connection answers each such request
// itself: a SelectionRequest for the XdndSelection with no time, from a window that is neither
// the latest drop target (the window that answered the drag's XdndPosition) nor inside it, while
// the source has a drag (QDrag objects that are children of the source, as QAbstractItemView
// makes them; the latest is the one answered). A format that drag offers is answered with that
// drag's data as Qt's own answer carries it: the same bytes, from the same QMimeData, so that
// the files of an ExportMimeData are made once per drag whichever target asks; any other format
// with "no data". Every other event, and every request with a time, goes on to Qt unchanged.
// Elsewhere (Wayland, offscreen) it does nothing.
class DragSelectionServer : public QAbstractNativeEventFilter
{
public:
    explicit DragSelectionServer(const QObject &dragSource);
    ~DragSelectionServer() override;
    DragSelectionServer(const DragSelectionServer &) = delete;
    DragSelectionServer &operator=(const DragSelectionServer &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Request;

    void noteDropTarget(const void *clientMessage);
    bool turnedAwayByQt(std::uint32_t requestor) const;
    QMimeData *latestDragData() const;
    QByteArray atomName(std::uint32_t atom) const;
    void answer(const Request &request);

    const QObject &dragSource;
    xcb_connection_t *connection = nullptr;
    std::uint32_t xdndSelection = 0;
    std::uint32_t xdndAware = 0;
    std::uint32_t xdndStatus = 0;
    std::uint32_t dropTarget = 0; // the window of the latest XdndStatus
};

#endif
