#include <QApplication>
#include <QMessageLogger>

// Loaded into the program ahead of Qt (LD_PRELOAD), it stands in for the application's loop:
// the program has made its window and put its message handlers in place, and the loop logs,
// as Qt's Wayland text input does, the stale leave the program drops and a line it keeps,
// then returns 0. The program's output shows what its handlers do with them.
int QApplication::exec()
{
    const QMessageLogger textInput(nullptr, 0, nullptr, "qt.qpa.wayland.textinput");
    textInput.warning("virtual void QtWaylandClient::QWaylandTextInputv3::zwp_text_input_v3_leave"
                      "(wl_surface*) Got leave event for surface 0x0 focused surface "
                      "0x5ddca46fd770");
    textInput.warning("the line after the stale leave");
    return 0;
}
