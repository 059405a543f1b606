import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// What the window reads from the store file while another program holds the
// file: a start that could not read it says so and reads it once the file
// answers, a search names new devices only with names the file does not
// hold, "Del" removes only the chosen row's device, and a stored mode or a
// channel choice that met the lock is told and can be tried again. The
// window is bound to 127.0.0.2; fake devices answer from 127.0.1.1 upwards.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "StoreReads"
        when: windowShown

        property var win: null
        property var rig: null
        property int folderSerial: 0

        function obj(name) {
            var o = Find.object(win, name)
            var modeDialog = Find.object(win, "selfDefineMode").dialog
            if (o === null && modeDialog)
                o = Find.object(modeDialog.contentItem, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function deviceIp(i) { return "127.0.1." + (i + 1) }
        function deviceMac(i) { return "02007f0001" + ("0" + (i + 1).toString(16)).slice(-2) }

        // A folder of its own for each case, holding the devices of seed.
        function prepare(devices, seed) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            folderSerial += 1
            verify(rig.enterFolder("case" + folderSerial))
            verify(rig.seedDevices("device_db", seed))
            if (devices > 0)
                verify(rig.startDeviceGroup(deviceIp(0), devices))
        }

        // The window's start-up, and how long it took.
        function boot() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            var start = rig.nowMs()
            win = c.createObject(top)
            var took = rig.nowMs() - start
            verify(win !== null)
            waitForRendering(win)
            return took
        }

        function shutDown() {
            if (win) {
                Find.close(win, "saveDialog")
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                wait(0)
            }
        }

        function cleanup() {
            if (rig)
                rig.endStoreLocks()
            shutDown()
            if (rig) {
                rig.destroy()
                rig = null
            }
        }

        function tableRows() {
            var model = obj("ipListModel")
            var rows = []
            for (var i = 0; i < model.count; ++i)
                rows.push(model.get(i).name + "," + model.get(i).ip)
            return rows
        }
        function fileRows() {
            return rig.storedDevices("device_db").map(function (r) {
                return r.split(",").slice(0, 2).join(",")
            })
        }
        // Names that more than one row of the file holds.
        function namesTwice() {
            var seen = {}, twice = []
            var names = rig.storedColumn("device_db", "device", "name")
            for (var i = 0; i < names.length; ++i) {
                if (seen[names[i]] && twice.indexOf(names[i]) < 0)
                    twice.push(names[i])
                seen[names[i]] = true
            }
            return twice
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

        function search() {
            var bar = obj("searchBar")
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)
            tryCompare(bar, "searchEnable", 0, 30000)
        }

        // Picks the entry that is current already, by the pointer: the
        // popup opens on it, so the pointer is moved until the popup window
        // takes it.
        function pickAgain(box) {
            mouseClick(box)
            tryVerify(function () { return Find.popupRow(box, box.currentIndex) !== null }, 2000)
            var row = Find.popupRow(box, box.currentIndex)
            for (var k = 0; k < 10; ++k) {
                mouseMove(row, row.width / 2 + k % 5, row.height / 2)
                wait(10)
            }
            mouseClick(row, row.width / 2, row.height / 2)
            tryCompare(box.__popup, "__popupVisible", false)
        }

        // Picks entry index by the pointer, whatever the box keeps then.
        function pickByPointer(box, index) {
            mouseClick(box)
            tryVerify(function () { return Find.popupRow(box, index) !== null }, 2000)
            var row = Find.popupRow(box, index)
            for (var k = 0; k < 20 && box.__popup.__currentIndex !== index; ++k) {
                mouseMove(row, row.width / 2 + k % 5, row.height / 2)
                wait(10)
            }
            mouseClick(row, row.width / 2, row.height / 2)
            tryCompare(box.__popup, "__popupVisible", false, 10000)
        }

        function modeNames() {
            var model = obj("selfDefineMode").listModel
            var list = []
            for (var i = 0; i < model.count; ++i)
                list.push(model.get(i).text)
            return list
        }

        // The file holds Dev1 (one of the devices that answer) and Dev2, and
        // the choice of 9 pictures; another program holds its exclusive lock
        // for 20 s from before the start. The start waits one busy wait at
        // most, tells what it could not read with the store's reason, and
        // shows the file's devices and choice once the lock has gone. A
        // search then names its new devices with names the file does not
        // hold.
        function test_startUnderALock() {
            prepare(20, ["Dev1," + deviceIp(0) + "," + deviceMac(0), "Dev2,127.0.0.60,0200aabbcc02"])
            boot()
            obj("sqlite").insertArgument("channel", "1")
            shutDown()

            verify(rig.holdStoreLock("device_db", "exclusive", 20000))
            var lockStart = rig.nowMs()
            var took = boot()
            var warning = takeWarning()
            console.log("start under an exclusive lock: the window appeared after " + Math.round(took)
                        + " ms; told: " + JSON.stringify(warning) + "; table " + JSON.stringify(tableRows())
                        + ", channel choice " + obj("channelCom").currentText)
            verify(took <= 5000 + 1500, "the start took " + took + " ms")
            compare(warning, "Devices not read: database is locked\n"
                    + "Stored choices not read: database is locked\n"
                    + "Stored modes not read: database is locked")
            compare(tableRows(), [])

            rig.releaseStoreLocks()
            var freed = rig.nowMs() - lockStart
            // Once the file answers, the table and the choice are the file's.
            tryVerify(function () { return tableRows().length === 2 }, 5000, "the devices are read again")
            console.log("the table filled " + Math.round(rig.nowMs() - lockStart - freed)
                        + " ms after the lock went: " + JSON.stringify(tableRows()))
            compare(tableRows(), ["Dev1," + deviceIp(0), "Dev2,127.0.0.60"])
            compare(win.gDevNum, 2)
            compare(obj("channelCom").currentIndex, 1)
            compare(obj("ch9Rect").visible, true)
            compare(rig.storedColumn("device_db", "argument", "channel"), ["1"], "nothing written back")
            compare(takeWarning(), "")

            search()
            var file = fileRows()
            console.log("after a search of 20: " + file.length + " rows in the file, names twice: "
                        + JSON.stringify(namesTwice()))
            compare(file.length, 21)
            compare(namesTwice(), [])
            compare(tableRows(), file)
            compare(takeWarning(), "")
        }

        // A start under a lock whose file answers only at the search: the
        // search reads the devices before it names any.
        function test_searchReadsTheUnreadDevicesFirst() {
            prepare(20, ["Dev1," + deviceIp(0) + "," + deviceMac(0), "Dev2,127.0.0.60,0200aabbcc02"])
            verify(rig.holdStoreLock("device_db", "exclusive", 5500))
            boot()
            verify(takeWarning().indexOf("Devices not read: database is locked") === 0)
            // The search comes before the window tries the file again.
            obj("storeStart").retry.stop()
            rig.releaseStoreLocks()
            compare(tableRows(), [])
            search()
            var file = fileRows()
            compare(file.length, 21)
            compare(namesTwice(), [])
            compare(tableRows(), file)
        }

        // A file that holds one name twice: "Del" of either row removes that
        // row's device only. Under a lock the file refuses, "Del" is told and
        // changes nothing.
        function test_delRemovesTheChosenRowsDevice_data() {
            return [
                { tag: "first Dev1", row: 0, lock: false, left: ["Dev1,127.0.0.61", "Dev2,127.0.0.62"] },
                { tag: "second Dev1", row: 1, lock: false, left: ["Dev1,127.0.0.60", "Dev2,127.0.0.62"] },
                { tag: "under a lock", row: 1, lock: true,
                  left: ["Dev1,127.0.0.60", "Dev1,127.0.0.61", "Dev2,127.0.0.62"] }
            ]
        }

        function test_delRemovesTheChosenRowsDevice(data) {
            prepare(0, ["Dev1,127.0.0.60,0200aabbcc01", "Dev1,127.0.0.61,0200aabbcc03",
                        "Dev2,127.0.0.62,0200aabbcc02"])
            boot()
            compare(tableRows(), ["Dev1,127.0.0.60", "Dev1,127.0.0.61", "Dev2,127.0.0.62"])
            if (data.lock)
                verify(rig.holdStoreLock("device_db", "exclusive", 20000))
            var table = obj("deviceTable")
            table.selection.clear()
            table.selection.select(data.row)
            table.rowMenu.items[1].trigger()
            var warning = takeWarning()
            rig.endStoreLocks()
            console.log("Del of row " + data.row + (data.lock ? " under a lock" : "") + ": file "
                        + JSON.stringify(fileRows()) + ", table " + JSON.stringify(tableRows())
                        + (warning === "" ? "" : ", told: " + warning))
            compare(fileRows(), data.left)
            compare(tableRows(), data.left)
            compare(win.gDevNum, data.left.length)
            compare(warning, data.lock ? "Not stored: database is locked" : "")
        }

        // A stored mode chosen while another program holds the file past the
        // busy wait (5 s): the box goes back to the entry the preview shows, and
        // the failure is told.
        function test_storedModeUnderALock() {
            prepare(0, [])
            boot()
            var sqlite = obj("sqlite")
            verify(sqlite.saveMode4ch("A", 674, 404, 4, 4, 100, 100, 120, 4, 100, 100,
                                      4, 120, 100, 100, 120, 120, 100, 100))
            verify(sqlite.saveMode4ch("B", 674, 404, 4, 4, 300, 300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            obj("selfDefineMode").fillModeList()
            var com = obj("selfDefineMode").comboBox
            Find.pick(this, com, 1, "pointer")
            var shown = obj("ch1Rect").width
            // Past the busy wait from the read on, however long the pick
            // takes to open the list on a busy machine.
            verify(rig.holdStoreLock("device_db", "exclusive", 8000))
            rig.startHeartbeat()
            pickByPointer(com, 2)
            var held = rig.longestHeartbeatGapMs()
            verify(held <= 5000 + 800, "the pick held the window's thread " + held + " ms")
            tryCompare(com, "pressed", false)
            // The box goes back once the pick is over.
            tryCompare(com, "currentText", "A", 2000)
            var warning = takeWarning()
            console.log("stored mode chosen under a lock: the box shows " + com.currentText
                        + ", window 1 " + obj("ch1Rect").width + " wide (A's " + shown + ")"
                        + (warning === "" ? ", no notice" : ", told: " + warning))
            compare(warning, "Stored mode not read: database is locked")
            compare(com.currentText, "A")
            compare(obj("ch1Rect").width, shown)
            rig.releaseStoreLocks()
            Find.pick(this, com, 2, "pointer")
            compare(com.currentText, "B")
            verify(obj("ch1Rect").width > shown)
            compare(takeWarning(), "")
        }

        // A channel or wall choice the file refused is stored by picking the
        // same entry again once the file answers.
        function test_refusedChoiceIsTriedAgain_data() {
            return [ { tag: "9 pictures", box: "channelCom", column: "channel" },
                     { tag: "4 X 4", box: "wallCom", column: "block" } ]
        }

        function test_refusedChoiceIsTriedAgain(data) {
            prepare(0, [])
            boot()
            var com = obj(data.box)
            verify(rig.holdStoreLock("device_db", "exclusive", 20000))
            Find.pick(this, com, 1, "pointer")
            verify(takeWarning().indexOf("Not stored: database is locked") === 0)
            rig.endStoreLocks()
            compare(rig.storedColumn("device_db", "argument", data.column), ["0"])
            pickAgain(com)
            tryCompare(com, "pressed", false)
            wait(50)
            console.log(data.tag + " picked again after a refused choice: the file holds "
                        + JSON.stringify(rig.storedColumn("device_db", "argument", data.column)))
            compare(com.currentIndex, 1)
            compare(rig.storedColumn("device_db", "argument", data.column), ["1"])
            compare(takeWarning(), "")
            compare(modeNames(), ["Default"])
        }
    }
}
