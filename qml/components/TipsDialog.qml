import QtQuick 2.4
import QtQuick.Dialogs 1.2

// Modal message of the kinds warning, hint, error and quit. OK of the quit
// kind ends the application; every other way of closing only closes.
MessageDialog {
    id: tipsDialog

    property int isQuit: 0

    visible: false
    standardButtons: StandardButton.Ok

    function tips(type, msg) {
        if (type === "warning") {
            title = qsTr("Warning")
            icon = StandardIcon.Warning
            isQuit = 0
        } else if (type === "info") {
            title = qsTr("Hint")
            icon = StandardIcon.Information
            isQuit = 0
        } else if (type === "error") {
            title = qsTr("Error")
            icon = StandardIcon.Critical
            isQuit = 0
        } else if (type === "quit") {
            title = qsTr("Quit")
            icon = StandardIcon.Critical
            isQuit = 1
        }
        text = ""
        informativeText = msg
        open()
    }

    onAccepted: {
        if (isQuit === 1)
            Qt.quit()
    }
}
