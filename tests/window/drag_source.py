#!/usr/bin/python3
"""A drag from another program of the test display: a small GTK window offering what a file
manager or an editor offers (a file's address and plain text), whose pointer the X test extension
moves from the window to the given point, holding the button, and lets go there. Prints one line,
how the drag ended for its source: "taken" when a target asked for the data and finished the drop,
else "refused <result>" (GTK's GtkDragResult, 1 for no target)."""

import ctypes
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

X11 = ctypes.CDLL("libX11.so.6")
XTEST = ctypes.CDLL("libXtst.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XFlush.argtypes = [ctypes.c_void_p]
XTEST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
XTEST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


def main(kind, target_x, target_y):
    window = Gtk.Window(title="drag source")
    window.move(0, 0)
    window.set_default_size(160, 120)
    label = Gtk.EventBox()
    label.add(Gtk.Label(label="drag me"))
    window.add(label)
    targets = Gtk.TargetList.new([])
    if kind == "files":
        targets.add_uri_targets(0)
    targets.add_text_targets(1)
    label.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)
    label.drag_source_set_target_list(targets)
    outcome = {"asked": False, "result": None}

    def data_get(_widget, _context, data, info, _time):
        outcome["asked"] = True
        if info == 0:
            data.set_uris(["file:///tmp/zenvar-dropped-file.jar"])
        else:
            data.set_text("dropped text", -1)

    def failed(_widget, _context, result):
        outcome["result"] = int(result)
        return True

    def ended(_widget, _context):
        GLib.timeout_add(200, Gtk.main_quit)

    label.connect("drag-data-get", data_get)
    label.connect("drag-failed", failed)
    label.connect("drag-end", ended)
    window.show_all()

    display = X11.XOpenDisplay(None)
    # Press inside the source, then move in small steps (GTK starts the drag past its threshold and
    # the target follows the motion), and let go over the target.
    start_x, start_y = 60, 60
    path = [(start_x + (target_x - start_x) * i // 40, start_y + (target_y - start_y) * i // 40) for i in range(41)]
    steps = [lambda: XTEST.XTestFakeMotionEvent(display, -1, start_x, start_y, 0),
             lambda: XTEST.XTestFakeButtonEvent(display, 1, True, 0)]
    steps += [lambda x=x, y=y: XTEST.XTestFakeMotionEvent(display, -1, x, y, 0) for x, y in path]
    steps += [lambda: XTEST.XTestFakeMotionEvent(display, -1, target_x + 1, target_y + 1, 0)] * 10
    steps += [lambda: XTEST.XTestFakeButtonEvent(display, 1, False, 0)]

    def next_step():
        if not steps:
            return False
        steps.pop(0)()
        X11.XFlush(display)
        return True

    GLib.timeout_add(1000, lambda: GLib.timeout_add(30, next_step) and False)
    GLib.timeout_add(30000, Gtk.main_quit)  # a drag that never ends
    Gtk.main()
    if outcome["result"] is None and outcome["asked"]:
        print("taken")
    else:
        print(f"refused {outcome['result']}")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
