import QtQuick 2.4
import user.WallTimer 1.0

// Black notice over the preview; it hides itself 1200 ms after it appeared.
// A second notice while one shows replaces the text but keeps the deadline.
Rectangle {
    id: tipsRect

    color: "black"
    visible: false

    function tips(msg) {
        tipsText.text = msg
        visible = true
    }

    onVisibleChanged: {
        if (visible)
            hideTimer.restart()
        else
            hideTimer.stop()
    }

    // Nothing below the notice reacts while it shows.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Text {
        id: tipsText
        anchors.centerIn: parent
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        // Texts may come from a device: never read them as markup.
        textFormat: Text.PlainText
        font.pointSize: Math.max(1, (tipsRect.parent ? tipsRect.parent.width : 1024) / 40)
        // On a narrow window the notice is smaller than its longest lines:
        // those shrink to its width rather than run past its edges.
        width: tipsRect.width
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: 1
    }

    // On wall time whatever the display's frame rate.
    WallTimer {
        id: hideTimer
        interval: 1200
        repeat: false
        onTriggered: tipsRect.visible = false
    }
}
