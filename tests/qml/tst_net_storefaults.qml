import QtQuick 2.4
import QtTest 1.2
import "find.js" as Find

// The device table against the real store file while the file is busy or
// cannot be written: what the table shows is what the file holds, and every
// write that did not reach the file is told. The window is bound to
// 127.0.0.2; fake devices answer from 127.0.1.1 upwards. The run has a mount
// namespace of its own, so a folder can be made read-only for root too.
Item {
    id: top
    width: 1024
    height: 768

    TestCase {
        name: "StoreFaults"
        when: windowShown

        property var win: null
        property var rig: null
        property int folderSerial: 0

        function obj(name) {
            var o = Find.object(win, name)
            // The dialogs' content is not among the window's items.
            var dialog = Find.object(win, "setDevDialog")
            if (o === null && dialog !== null)
                o = Find.object(dialog.contentItem, name)
            var modeDialog = Find.object(win, "selfDefineMode").dialog
            if (o === null && modeDialog)
                o = Find.object(modeDialog.contentItem, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function select(row) {
            var table = obj("deviceTable")
            table.selection.clear()
            table.selection.select(row)
        }
        function menuSet() { obj("deviceTable").rowMenu.items[0].trigger() }
        function menuDel() { obj("deviceTable").rowMenu.items[1].trigger() }

        function deviceIp(i) { return "127.0.1." + (i + 1) }
        function deviceMac(i) { return "02007f0001" + ("0" + (i + 1).toString(16)).slice(-2) }

        // A folder of its own for each case, its devices answering already.
        function prepare(devices, seed) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            folderSerial += 1
            verify(rig.enterFolder("case" + folderSerial))
            if (seed.length > 0)
                verify(rig.seedDevices("device_db", seed))
            if (devices > 0)
                verify(rig.startDeviceGroup(deviceIp(0), devices))
        }

        function boot() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            waitForRendering(win)
        }

        function cleanup() {
            if (win) {
                Find.close(win, "setDevDialog")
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

        // The table's rows as "name,ip".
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
        function compareTableWithFile(when) {
            var file = fileRows()
            verify(file.length === 0 || file[0].indexOf("error") !== 0, file[0])
            compare(tableRows(), file, when + ": the table is what the file holds")
            compare(win.gDevNum, file.length, when)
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
            tryCompare(bar, "searchEnable", 0, 20000)
        }

        // Another program holds the file's write lock for 2 s from before the
        // press: the window waits for it as for any statement, and then every
        // device is in the file and in the table, each once.
        function test_writerHoldsTheLock() {
            prepare(20, [])
            boot()
            verify(rig.holdStoreLock("device_db", "write", 2000))
            var start = rig.nowMs()
            search()
            console.log("search with the write lock held 2 s ended after " + (rig.nowMs() - start) + " ms")
            compare(takeWarning(), "")
            compare(fileRows().length, 20)
            compareTableWithFile("after the wait")
            var macs = rig.storedColumn("device_db", "device", "mac").sort()
            var expected = []
            for (var i = 0; i < 20; ++i)
                expected.push(deviceMac(i))
            compare(macs, expected.sort())

            // A second search finds them all known.
            search()
            compare(fileRows().length, 20)
            compareTableWithFile("after a second search")
        }

        // The found devices of the search that are in the file now, as
        // "name,ip" rows.
        function foundInFile() {
            return fileRows().filter(function (r) { return r.indexOf(",127.0.1.") > 0 })
        }

        // Another program holds a lock of the file from just before the
        // press, past the store's busy wait (5 s). The search, all its turns
        // together, holds the window's thread for one busy wait and a little
        // at most: once a turn gave up on the lock, the later ones try the
        // file without waiting. Afterwards the table is the file, and the
        // window tells of unstored devices exactly when some of them are not
        // in the file.
        function test_lockPastTheBusyWait_data() {
            return [
                { tag: "write lock 7 s", locks: [["write", 7000]] },
                // Readers wait too, through both requests.
                { tag: "exclusive lock 20 s", locks: [["exclusive", 20000]] },
                // The write lock goes after 3 s; a commit then waits for the
                // reader only within what is left of the busy wait.
                { tag: "write lock 3 s beside a reader 8 s", locks: [["read", 8000], ["write", 3000]] }
            ]
        }

        function test_lockPastTheBusyWait(data) {
            prepare(20, [])
            boot()
            rig.startHeartbeat()
            var longestLock = 0
            for (var i = 0; i < data.locks.length; ++i) {
                verify(rig.holdStoreLock("device_db", data.locks[i][0], data.locks[i][1]))
                longestLock = Math.max(longestLock, data.locks[i][1])
            }
            var start = rig.nowMs()
            var bar = obj("searchBar")
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)
            tryCompare(bar, "searchEnable", 0, longestLock + 15000)
            var searchMs = rig.nowMs() - start
            var warning = takeWarning()
            var longest = rig.longestHeartbeatGapMs()
            var stalls = rig.heartbeatStallsMs()
            rig.endStoreLocks()
            var found = foundInFile().length
            console.log(data.tag + ": search ended after " + Math.round(searchMs)
                        + " ms, window's thread held " + Math.round(longest) + " ms at most and "
                        + Math.round(stalls) + " ms in all, " + found + " of 20 stored"
                        + (warning === "" ? ", no notice" : ", told: " + warning))
            verify(longest <= 5000 + 800, "the window's thread was held " + longest + " ms")
            verify(stalls <= 5000 + 1000, "the window's thread was held " + stalls + " ms in all")
            compareTableWithFile("after the search")
            if (found === 20)
                compare(warning, "", "no notice when every device is stored")
            else
                compare(warning, "Not stored: database is locked\nFound devices not stored: " + (20 - found),
                        "the notice tells how many found devices are not stored")
        }

        // A search that finds only known devices while another program
        // holds the file: no turn waits on the file, nothing is told.
        function test_knownDevicesUnderALock() {
            var seed = []
            for (var i = 0; i < 5; ++i)
                seed.push("Dev" + (i + 1) + "," + deviceIp(i) + "," + deviceMac(i))
            prepare(5, seed)
            boot()
            compare(tableRows().length, 5)
            rig.startHeartbeat()
            verify(rig.holdStoreLock("device_db", "exclusive", 4000))
            var start = rig.nowMs()
            search()
            var searchMs = rig.nowMs() - start
            var longest = rig.longestHeartbeatGapMs()
            console.log("known devices under an exclusive lock: search ended after " + Math.round(searchMs)
                        + " ms, window's thread held " + Math.round(longest) + " ms at most")
            verify(searchMs < 2500, "the search took " + searchMs + " ms")
            verify(longest < 1000, "the window's thread was held " + longest + " ms")
            compare(takeWarning(), "")
            compare(win.gDevNum, 5)
            rig.releaseStoreLocks()
            compareTableWithFile("after the search")
        }

        // A reader keeps the file past the store's busy wait (5 s) while the
        // operator deletes a device and saves a stored mode during a search:
        // each either reaches the file or is told as failed; nothing shows
        // that the file lacks, and nothing stored before is undone.
        function test_readerHoldsPastTheBusyWait() {
            prepare(10, ["Old1,127.0.0.50,0200aabbcc01", "Old2,127.0.0.51,0200aabbcc02"])
            boot()
            compare(tableRows(), ["Old1,127.0.0.50", "Old2,127.0.0.51"])
            verify(rig.holdStoreLock("device_db", "read", 7000))
            var bar = obj("searchBar")
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)

            select(0)
            menuDel()
            var deleteWarning = takeWarning()
            var file = fileRows()
            if (file.indexOf("Old1,127.0.0.50") >= 0) {
                verify(deleteWarning.indexOf("Not stored: ") === 0, "the failed delete is told: " + deleteWarning)
                verify(tableRows().indexOf("Old1,127.0.0.50") >= 0, "the row stays while its record does")
            } else {
                compare(deleteWarning, "")
                verify(tableRows().indexOf("Old1,127.0.0.50") < 0)
            }

            var mode = obj("selfDefineMode")
            obj("saveBtn").clicked()
            mode.editText = "Busy"
            obj("saveOkBtn").clicked()
            var saved = rig.storedColumn("device_db", "self_define_4ch", "name").indexOf("Busy") >= 0
            compare(mode.dialog.visible, !saved, "the name dialog closes only when the mode is stored")
            if (!saved)
                compare(mode.tipsText, "Save failed！ database is locked")
            var listed = false
            for (var i = 0; i < mode.listModel.count; ++i)
                listed = listed || mode.listModel.get(i).text === "Busy"
            compare(listed, saved, "the mode is listed exactly when it is stored")
            if (mode.dialog.visible)
                mode.dialog.close()

            tryCompare(bar, "searchEnable", 0, 30000)
            rig.releaseStoreLocks()
            var searchWarning = takeWarning()
            file = fileRows()
            compareTableWithFile("after the search")
            var found = file.filter(function (r) { return r.indexOf("127.0.1.") > 0 }).length
            console.log("reader past the busy wait: delete " + (deleteWarning === "" ? "stored" : "told")
                        + ", mode " + (saved ? "stored" : "told") + ", " + found + " of 10 found devices stored"
                        + (searchWarning === "" ? "" : ", told: " + searchWarning))
            if (found < 10)
                verify(searchWarning.indexOf("Not stored: ") === 0, "unstored devices are told: " + searchWarning)
            verify(file.indexOf("Old2,127.0.0.51") >= 0, "what was stored before stays")
        }

        // A folder that cannot be written: the table shows the stored device,
        // a search adds nothing, and a rename and a delete change nothing;
        // each failure is told once, with the store's reason.
        function test_readOnlyFolder() {
            prepare(3, ["Dev1," + deviceIp(0) + "," + deviceMac(0)])
            verify(rig.setFolderReadOnly(".", true))
            boot()
            compare(tableRows(), ["Dev1," + deviceIp(0)])

            search()
            var warning = takeWarning()
            verify(warning.indexOf("Not stored: ") === 0 && warning.indexOf("readonly") > 0, warning)
            compareTableWithFile("after a search")

            // Rename: the device takes its new name and address, the record
            // cannot, so the row keeps the record's.
            select(0)
            menuSet()
            var dialog = obj("setDevDialog")
            compare(dialog.visible, true)
            dialog.nameEditText = "Hall"
            // In the host's network, which the dialog requires.
            dialog.ipEditText = "127.0.0.51"
            var udp = obj("udpCtrl")
            var acked = 0
            var onAck = function () { acked += 1 }
            udp.getDeviceAckSig.connect(onAck)
            obj("okBtn").clicked()
            tryCompare(dialog, "tipsVisible", true, 3000)
            udp.getDeviceAckSig.disconnect(onAck)
            compare(acked, 1, "the device took the configuration")
            verify(dialog.tipsText.indexOf("Not stored: ") === 0 && dialog.tipsText.indexOf("readonly") > 0,
                   dialog.tipsText)
            compare(dialog.visible, true)
            dialog.close()
            compareTableWithFile("after the rename")

            select(0)
            menuDel()
            warning = takeWarning()
            verify(warning.indexOf("Not stored: ") === 0 && warning.indexOf("readonly") > 0, warning)
            compare(takeWarning(), "", "told once")
            compareTableWithFile("after the delete")
            compare(tableRows(), ["Dev1," + deviceIp(0)])

            // A stored mode cannot be saved either, and the hint says why.
            var mode = obj("selfDefineMode")
            obj("saveBtn").clicked()
            mode.editText = "Hall"
            obj("saveOkBtn").clicked()
            compare(mode.dialog.visible, true)
            compare(mode.tipsText, "Save failed！ attempt to write a readonly database")
            mode.dialog.close()

            // The file has no settings row, and cannot take one: the choice
            // of the channel count is told as not stored, with the reason.
            var channels = obj("channelCom")
            channels.currentIndex = 1
            channels.activated(1)
            compare(takeWarning(), "Not stored: attempt to write a readonly database")
            compare(rig.storedColumn("device_db", "argument", "channel"), [])
            verify(rig.setFolderReadOnly(".", false))
        }
    }
}
