import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// One press in the stored-modes box or of the channel count while another
// program holds the store file's exclusive lock (readers wait too) past the
// store's busy wait (5 s): the press holds the window's thread for one busy
// wait and a little at most, and what it could not do is told once, with
// the store's reason. A list of stored modes that could not be read is
// never shown as if it were empty. The window is bound to 127.0.0.2.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "StoreWaits"
        when: windowShown

        property var win: null
        property var rig: null
        property int folderSerial: 0

        function obj(name) {
            var o = Find.object(win, name)
            // The name dialog's content is not among the window's items.
            var modeDialog = Find.object(win, "selfDefineMode").dialog
            if (o === null && modeDialog)
                o = Find.object(modeDialog.contentItem, name)
            verify(o !== null, "no object " + name)
            return o
        }

        // A window on a store file of its own holding the 4-channel mode
        // "Four" and the 9-channel mode "Nine", at the channel count given.
        function boot(channel) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            folderSerial += 1
            verify(rig.enterFolder("case" + folderSerial))
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            waitForRendering(win)
            var sqlite = obj("sqlite")
            verify(sqlite.saveMode4ch("Four", 674, 404, 4, 4, 100, 100, 120, 4, 100, 100,
                                      4, 120, 100, 100, 120, 120, 100, 100))
            var nine = ["Nine", 674, 404]
            for (var i = 0; i < 36; ++i)
                nine.push(50)
            verify(sqlite.saveMode9ch.apply(sqlite, nine))
            if (channel === 1)
                changeChannelCount(1)
            else
                obj("selfDefineMode").fillModeList()
            compare(names(), ["Default", channel === 1 ? "Nine" : "Four"])
            compare(takeWarning(), "")
        }

        function cleanup() {
            if (rig)
                rig.endStoreLocks()
            if (win) {
                Find.close(win, "saveDialog")
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                wait(0)
            }
            if (rig) {
                rig.destroy()
                rig = null
            }
        }

        function names() {
            var model = obj("selfDefineMode").listModel
            var list = []
            for (var i = 0; i < model.count; ++i)
                list.push(model.get(i).text)
            return list
        }

        function changeChannelCount(index) {
            var com = obj("channelCom")
            com.currentIndex = index
            com.activated(index)
        }

        // The warning shown since the last call, "" when none.
        function takeWarning() {
            var dialog = Find.object(win, "tipsDialog")
            if (!dialog || !dialog.visible)
                return ""
            var text = dialog.informativeText
            dialog.close()
            return text
        }

        function lockAndMeasure(press) {
            verify(rig.holdStoreLock("device_db", "exclusive", 20000))
            rig.startHeartbeat()
            var start = rig.nowMs()
            press()
            var held = { ms: rig.nowMs() - start, longest: rig.longestHeartbeatGapMs(),
                         stalls: rig.heartbeatStallsMs() }
            // A little more, so that a wait the press left for later shows.
            wait(300)
            held.stalls = rig.heartbeatStallsMs()
            held.longest = rig.longestHeartbeatGapMs()
            return held
        }

        function checkHeld(tag, held) {
            console.log(tag + " under an exclusive lock: the press took " + Math.round(held.ms)
                        + " ms, the window's thread held " + Math.round(held.longest) + " ms at most and "
                        + Math.round(held.stalls) + " ms in all")
            verify(held.longest <= 5000 + 800, "the window's thread was held " + held.longest + " ms")
            verify(held.stalls <= 5000 + 800, "the window's thread was held " + held.stalls + " ms in all")
        }

        // The channel count's write and the new count's list both meet the
        // lock: one notice tells both, the list is not shown as empty, and
        // it is read once the list is opened after the lock.
        function test_channelCountChange_data() {
            return [
                { tag: "4 to 9 pictures", from: 0, to: 1, stored: "Nine" },
                { tag: "9 to 4 pictures", from: 1, to: 0, stored: "Four" }
            ]
        }

        function test_channelCountChange(data) {
            boot(data.from)
            var held = lockAndMeasure(function () { changeChannelCount(data.to) })
            checkHeld("channel count " + data.tag, held)
            compare(takeWarning(), "Not stored: database is locked\nStored modes not read: database is locked")
            compare(obj("channelCom").currentIndex, data.to)
            compare(names(), ["Default"])

            rig.endStoreLocks()
            compare(rig.storedColumn("device_db", "argument", "channel"), [String(data.from)])
            var list = obj("selfDefineMode").comboBox
            mouseClick(list)
            compare(list.pressed, true)
            compare(names(), ["Default", data.stored], "the list is read when it is opened")
            mouseClick(list)
            tryCompare(list, "pressed", false)
            compare(list.currentText, "Default")
            compare(takeWarning(), "")
        }

        // A list that could not be read is told once: opening it while the
        // lock holds reads it again (one more press, one more busy wait at
        // most) without a second notice. The next write that reaches the
        // file reads it too.
        function test_unreadListIsToldOnceAndReadAfterTheNextWrite() {
            boot(0)
            verify(rig.holdStoreLock("device_db", "exclusive", 20000))
            changeChannelCount(1)
            compare(takeWarning(), "Not stored: database is locked\nStored modes not read: database is locked")
            compare(names(), ["Default"])
            // The operator's next press comes in a later turn.
            wait(50)

            var list = obj("selfDefineMode").comboBox
            rig.startHeartbeat()
            var start = rig.nowMs()
            mouseClick(list)
            var held = { ms: rig.nowMs() - start, longest: rig.longestHeartbeatGapMs(),
                         stalls: rig.heartbeatStallsMs() }
            checkHeld("opening the unread list", held)
            compare(names(), ["Default"])
            mouseClick(list)
            tryCompare(list, "pressed", false)
            compare(takeWarning(), "", "told once")

            rig.endStoreLocks()
            var wall = obj("wallCom")
            wall.currentIndex = 1
            wall.activated(1)
            compare(takeWarning(), "")
            compare(rig.storedColumn("device_db", "argument", "block"), ["1"])
            compare(names(), ["Default", "Nine"], "the list is read after the next write")
        }

        // "OK" of the name dialog and "Delete" each hold the thread for one
        // busy wait at most, change nothing and tell why.
        function test_saveAndDelete_data() {
            return [ { tag: "Save Mode OK", press: "save" }, { tag: "Delete", press: "delete" } ]
        }

        function test_saveAndDelete(data) {
            boot(0)
            var mode = obj("selfDefineMode")
            if (data.press === "save") {
                obj("saveBtn").clicked()
                compare(mode.dialog.visible, true)
                mode.editText = "Busy"
            } else {
                mode.comboBox.currentIndex = 1
                compare(mode.comboBox.currentText, "Four")
            }
            var held = lockAndMeasure(function () {
                if (data.press === "save")
                    obj("saveOkBtn").clicked()
                else
                    obj("delBtn").clicked()
            })
            checkHeld(data.tag, held)
            if (data.press === "save") {
                compare(mode.dialog.visible, true)
                compare(mode.tipsText, "Save failed！ database is locked")
                compare(names(), ["Default", "Four"])
                mode.dialog.close()
            } else {
                compare(takeWarning(), "Delete failed！ database is locked")
                compare(names(), ["Default", "Four"])
            }
            rig.endStoreLocks()
            compare(rig.storedColumn("device_db", "self_define_4ch", "name"), ["Four"])
        }
    }
}
