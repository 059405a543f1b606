import QtQuick 2.6
import QtQuick.Controls 1.4

// Help panel: product line, logo and the version request.
Rectangle {
    id: helpInfo

    signal readVersion()
    property alias tipsTxt: versionText.text
    property alias tipsVisible: versionText.visible
    property alias readEnabled: readVersionBtn.enabled

    color: "lightgray"
    border.width: 4
    visible: false

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    // The logo is read the first time the panel shows, not at start.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true

    Image {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.bottomMargin: 80
        opacity: 0.3
        source: helpInfo.shownOnce ? "../images/no_logo.png" : ""
    }

    Text {
        id: productLine
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 55
        font.pointSize: 10
        color: "Blue"
        text: qsTr("Quorbalent Control Software(V0109)")
    }

    // The device's own version text: shown as plain text, never as markup.
    // Its length is the device's choice: it keeps inside the border and
    // above the product line. Long lines wrap rather than run under the
    // edge, and a text taller than the room ends with the last whole line
    // that fits, elided.
    Text {
        id: versionText
        objectName: "versionText"
        anchors.top: parent.top
        topPadding: helpInfo.border.width
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: productLine.top
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        textFormat: Text.PlainText
        visible: false
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        spacing: 8

        Button {
            id: readVersionBtn
            objectName: "readVersionBtn"
            text: qsTr("Read Version")
            onClicked: {
                versionText.visible = false
                helpInfo.readVersion()
            }
        }
        Button {
            text: qsTr("Quit")
            onClicked: {
                versionText.visible = false
                helpInfo.visible = false
            }
        }
    }
}
