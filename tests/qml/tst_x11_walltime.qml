import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// The window's timers on a display without vertical sync, with the render
// loop the program gets by default there: while the busy indicator turns,
// a notice still shows for 1200 ms of wall time.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "WallTime"
        when: windowShown

        property var win: null

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
        }

        function cleanup() {
            win.gSettingFlag = 0
            win.destroy()
            win = null
        }

        function test_noticeWhileBusy() {
            // A command awaiting replies keeps the busy indicator turning.
            win.gSettingFlag = 1
            var busy = Find.object(win, "busy"), notice = Find.object(win, "tipsRect")
            verify(busy.running)
            waitForRendering(win)
            // The channel count's notice of the start-up goes first.
            tryCompare(notice, "visible", false, 3000)
            var hiddenAt = 0
            function hidden() {
                if (!notice.visible)
                    hiddenAt = Date.now()
            }
            notice.visibleChanged.connect(hidden)
            for (var round = 0; round < 2; ++round) {
                hiddenAt = 0
                var start = Date.now()
                notice.tips("SCENE\n\tSucceed")
                verify(notice.visible)
                tryVerify(function () { return hiddenAt > 0 }, 3000)
                var shown = hiddenAt - start
                verify(shown >= 1195 && shown < 1400, "shown for " + shown + " ms")
            }
            notice.visibleChanged.disconnect(hidden)
        }
    }
}
