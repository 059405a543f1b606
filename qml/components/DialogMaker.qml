import QtQuick 2.4

// Holds a dialog that is made the first time it is needed, so that the
// window starts without it. The dialog's parent is the item this holder sits
// in, as if the dialog were declared there.
Item {
    id: maker

    property Component component
    // The dialog once made.
    property var dialog: null

    function make() {
        if (!dialog) {
            dialog = component.createObject(maker.parent)
            if (!dialog)
                console.warn(component.errorString())
        }
        return dialog
    }
}
