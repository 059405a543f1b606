import QtQuick 2.4

// Holds a dialog that is made the first time it is needed, so that the
// window starts without it. The dialog's parent is the item this holder sits
// in, as if the dialog were declared there.
//
// The dialog is a document of its own, named by `source`, and no document
// compiled at start refers to it: the dialogs module and its plugin load only
// with the first dialog.
Item {
    id: maker

    // The dialog's document.
    property url source
    // The dialog's objectName.
    property string dialogName
    // The dialog once made.
    property var dialog: null

    // Right after the dialog is made, before it is published in `dialog`
    // and returned: the holder connects its handlers and bindings here.
    signal made(var dialog)

    function make() {
        if (!dialog) {
            var component = Qt.createComponent(source, Component.PreferSynchronous)
            var created = component.status === Component.Ready
                    ? component.createObject(maker.parent, { objectName: dialogName }) : null
            if (!created) {
                console.warn(component.errorString())
                return null
            }
            made(created)
            dialog = created
        }
        return dialog
    }
}
