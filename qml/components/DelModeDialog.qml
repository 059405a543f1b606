import QtQuick 2.4
import QtQuick.Dialogs 1.2

// "Delete" with "Default" current: that mode stays.
MessageDialog {
    title: qsTr("Warning")
    icon: StandardIcon.Warning
    text: qsTr("Default mode cannot be deleted！")
    standardButtons: StandardButton.Ok
}
