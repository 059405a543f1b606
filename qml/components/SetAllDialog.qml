import QtQuick 2.4
import QtQuick.Controls 1.4
import QtQuick.Dialogs 1.2

// Asks whether to run the batch set. "Yes" closes and then reports; "No"
// only closes.
MessageDialog {
    id: setAllQuestion
    title: qsTr("Hint")

    signal confirmed()

    function start() {
        close()
        confirmed()
    }

    contentItem: Rectangle {
        implicitWidth: 160
        implicitHeight: 100
        Text {
            anchors.centerIn: parent
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Whether to perform batch Settings？")
        }
        Row {
            x: 50
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            spacing: 20
            Button {
                objectName: "setAllYesBtn"
                width: 45
                text: qsTr("Yes")
                onClicked: setAllQuestion.start()
            }
            Button {
                objectName: "setAllNoBtn"
                width: 45
                text: qsTr("No")
                onClicked: setAllQuestion.close()
            }
        }
    }
}
