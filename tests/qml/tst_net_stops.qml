import QtQuick 2.4
import QtTest 1.2
import quor.test 1.0
import "find.js" as Find

// Stops and late results beside presses to two hundred devices: a stop or a
// failure ends only its own run or press, and every row of a press or step
// that has begun is commanded. The devices sit on 127.0.0.3 to 127.0.0.202
// of the test's own network namespace and acknowledge at once.
Item {
    id: top
    width: 1024
    height: 768

    DeviceRig { id: rig }

    TestCase {
        name: "Stops"
        when: windowShown

        readonly property int count: 200
        property var win: null

        function ip(i) { return "127.0.0." + (3 + i) }
        // The MAC a fake device carries: 02 00 and the octets of its address.
        function mac(i) { return "02007f0000" + ("0" + (3 + i).toString(16)).slice(-2) }

        // A device's layout of four windows for 1920 x 1080, as a read-back
        // hands it over; window 1 is not where the window's own split has it.
        readonly property string layoutText: "640,0,1280,720,0,0,640,360,0,360,640,360,640,360,640,360,3"

        function initTestCase() {
            for (var i = 0; i < count; ++i)
                verify(rig.startDevice(ip(i)), ip(i))
        }

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            rig.clearFrames()
        }

        function cleanup() {
            obj("manyDevTimer").stop()
            Find.close(win, "tipsDialog")
            win.destroy()
            win = null
            wait(0)
        }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        // The two hundred rows in table order, row unsendable (if any) in
        // place of its device with an address no command can be sent to.
        // withMacs: the rows carry their devices' MACs, as rows read from
        // the file at start-up do.
        function fillRows(unsendable, withMacs) {
            var db = obj("sqlite"), model = obj("ipListModel")
            model.clear()
            for (var i = 0; i < count; ++i) {
                var d = i === unsendable ? { name: "SX", ip: "127.0.0.999", mac: "0a0000000999" }
                                         : { name: "S" + i, ip: ip(i), mac: mac(i) }
                if (db.searchDb("name", d.name) !== d.name)
                    verify(db.insertDb(d.name, d.ip, d.mac, "8234", "", "", ""))
                var row = { name: d.name, ip: d.ip, status: "Standby" }
                if (withMacs)
                    row.mac = d.mac
                model.append(row)
            }
            tryCompare(obj("deviceTable"), "rowCount", count)
        }

        function allRows() {
            var rows = []
            for (var i = 0; i < count; ++i)
                rows.push(i)
            return rows
        }

        function select(rows) {
            var table = obj("deviceTable")
            table.selection.clear()
            for (var i = 0; i < rows.length; ++i)
                table.selection.select(rows[i])
        }

        function status(row) { return obj("ipListModel").get(row).status }

        function notice() {
            var n = obj("tipsRect")
            for (var i = 0; i < n.children.length; ++i)
                if (n.children[i].textFormat !== undefined)
                    return n.children[i].text
            return null
        }

        function commands(address) {
            var list = rig.frames(address), out = []
            for (var i = 0; i < list.length; ++i)
                out.push(rig.commandOf(list[i]))
            return out
        }

        function press(name) {
            var b = obj(name)
            verify(b.enabled, name + " enabled")
            b.clicked()
        }

        // Every row but skip has left "Standby" and "Processing".
        function allAnswered(skip) {
            for (var i = 0; i < count; ++i) {
                var s = status(i)
                if (i !== skip && (s === "Standby" || s === "Processing"))
                    return false
            }
            return true
        }

        // A Read of row 0 whose run ends at its second step, when the
        // operator has chosen every row meanwhile: the guard stops it while
        // the first step's request is still out.
        function readEndedByGuard(row) {
            row = row || 0
            var timer = obj("manyDevTimer")
            select([row])
            press("readBackBtn")
            timer.triggered()
            timer.interval = 1000000
            compare(status(row), "Processing")
            select(allRows())
            timer.triggered()
            compare(timer.running, false)
            compare(obj("tipsDialog").informativeText, "Only one device can be selected")
            obj("tipsDialog").close()
            compare(win.gIdle, true)
        }

        // The ended Read's request ends now: its time-out brought forward,
        // or the device's layout.
        function endReadRequest(result) {
            var udp = obj("udpCtrl")
            if (result === "fail")
                udp.noReadBack()
            else
                udp.getReadBackInfo(layoutText)
        }

        // The result of a Read that has ended reaches a "Set" or a "Batch
        // Set" to all rows while the later groups of its rows still wait
        // for their turn.
        function test_lateReadResult_data() {
            return [
                { tag: "failure during a Set", act: "set", result: "fail" },
                { tag: "layout during a Set", act: "set", result: "layout" },
                { tag: "failure during a Batch Set", act: "batch", result: "fail" }
            ]
        }

        function test_lateReadResult(data) {
            fillRows(-1)
            readEndedByGuard()
            var timer = obj("manyDevTimer"), d = obj("displayRect")
            var scenes = [win.g4chCoordScence1, win.g4chCoordScence2,
                          win.g4chCoordScence3, win.g4chCoordScence4]
            var windowX = obj("ch1Rect").x
            var queued = false
            // The Read ended early: the scene current before it is current
            // again, and the Set makes that one.
            var scene = win.gScenceFlag
            compare(scene, 1)
            if (data.act === "set") {
                press("previewBtn")
                scenes[scene - 1] = win["g4chCoordScence" + scene]
                compare(status(19), "Processing")
                queued = status(20) === "Standby"
                endReadRequest(data.result)
            } else {
                // Right after the flow's own handler of the first step.
                var late = function () {
                    timer.triggered.disconnect(late)
                    queued = status(20) === "Standby"
                    endReadRequest(data.result)
                }
                timer.triggered.connect(late)
                press("setAllBtn")
                obj("setAllDialog").start()
            }
            tryVerify(function () { return queued }, 1000, "rows still queued at the late result")
            tryVerify(function () { return allAnswered(-1) }, 10000, "every row answered")
            tryCompare(win, "gIdle", true, 10000)
            compare(obj("busy").running, false)
            compare(notice(), data.act === "set" ? "SCENE\n\tSucceed" : "Volume Set\n\tSucceed")
            // The late layout is taken for no scene, nor shown.
            for (var s = 1; s <= 4; ++s)
                compare(win["g4chCoordScence" + s], scenes[s - 1], "scene " + s)
            if (data.act === "set")
                compare(obj("ch1Rect").x, windowX)
            var expected = []
            if (data.act === "set") {
                expected.push(rig.sceneCommand(4, d.width, d.height, scenes[scene - 1], scene))
            } else {
                for (s = 1; s <= 4; ++s)
                    expected.push(rig.sceneCommand(4, d.width, d.height, scenes[s - 1], s))
            }
            for (var i = 0; i < count; ++i) {
                compare(status(i), "Succeed", "row " + i)
                compare(commands(ip(i)), expected, "frames of row " + i)
            }
        }

        // A Read that ended with nothing begun since: its late failure is
        // still its own, on its row and in the notice.
        function test_lateReadFailureWhileIdle() {
            fillRows(-1)
            readEndedByGuard()
            endReadRequest("fail")
            compare(notice(), "Read the device\n  Failed")
            compare(status(0), "Failed")
            compare(win.gReadTimes, 0)
            compare(win.gIdle, true)
        }

        // A Read ended by its guard, and then the operator picks scene 4 and
        // opens row 5's device dialog: the late result still goes to the
        // scene and the row it was asked for (scene 1 of row 0), and the
        // preview keeps showing scene 4.
        function test_lateReadResultKeepsItsSceneAndRow_data() {
            return [
                { tag: "layout", result: "layout" },
                { tag: "failure", result: "fail" }
            ]
        }

        function test_lateReadResultKeepsItsSceneAndRow(data) {
            fillRows(-1)
            readEndedByGuard()
            var before = [win.g4chCoordScence1, win.g4chCoordScence2,
                          win.g4chCoordScence3, win.g4chCoordScence4]
            mouseClick(obj("sceneBtn4"))
            compare(win.gScenceFlag, 4)
            var windowX = obj("ch1Rect").x
            select([5])
            obj("deviceTable").rowMenu.items[0].trigger()
            var dialog = obj("setDevDialog")
            compare(dialog.visible, true)
            compare(win.gDevTabCurrentRow, 5)

            endReadRequest(data.result)
            compare(status(5), "Standby", "the other device's row")
            compare(obj("ch1Rect").x, windowX, "the preview still shows scene 4")
            for (var s = 2; s <= 4; ++s)
                compare(win["g4chCoordScence" + s], before[s - 1], "scene " + s)
            if (data.result === "fail") {
                compare(status(0), "Failed")
                compare(notice(), "Read the device\n  Failed")
                compare(win.g4chCoordScence1, before[0])
            } else {
                // Window 1 of the device's layout sits at x 640 of 1920,
                // inside that pixel's span on the preview.
                var d = obj("displayRect")
                var fields = win.g4chCoordScence1.split(",")
                var x = 640 * (d.width - 8) / 1920 + 4
                verify(Number(fields[0]) >= x && Number(fields[0]) < x + (d.width - 8) / 1920,
                       fields[0] + ", expected about " + x)
                compare(fields.length, 19)
                verify(win.g4chCoordScence1 !== before[0])
            }
            dialog.close()
        }

        // A Read of row 3 ended by its guard, and then row 1 is deleted: the
        // read device now sits in row 2. Its late result ends that row, found
        // by the device's MAC or address, and no other; so does a layout that
        // no longer fits because the channel count was changed meanwhile.
        function test_lateReadResultAfterDel_data() {
            return [
                { tag: "failure", result: "fail", macs: false },
                { tag: "failure, rows with MACs", result: "fail", macs: true },
                { tag: "layout for another channel count", result: "layout", macs: false, nine: true },
                { tag: "layout for another channel count, rows with MACs", result: "layout", macs: true,
                  nine: true }
            ]
        }

        function test_lateReadResultAfterDel(data) {
            fillRows(-1, data.macs)
            readEndedByGuard(3)
            select([1])
            obj("deviceTable").rowMenu.items[1].trigger()
            tryCompare(obj("ipListModel"), "count", count - 1)
            compare(obj("ipListModel").get(2).ip, ip(3))
            compare(status(2), "Processing")
            if (data.nine)
                obj("channelCom").currentIndex = 1
            endReadRequest(data.result)
            compare(status(2), "Failed", "the read device's row")
            for (var i = 0; i < count - 1; ++i) {
                if (i !== 2)
                    compare(status(i), "Standby", "row " + i)
            }
            if (data.nine)
                obj("channelCom").currentIndex = 0
        }

        // Row 1's address takes no command: each of its scenes is missed in
        // the next turn, so its miss of scene 4 ends the Batch Set while the
        // later groups of that step still wait for their turn. Every other
        // row still gets scene 4 and shows its result.
        function test_fourthStepMissOfAnEarlyRow() {
            fillRows(1)
            select(allRows())
            var timer = obj("manyDevTimer"), d = obj("displayRect"), flow = obj("cmdFlow")
            var queuedAtStop = false
            timer.runningChanged.connect(function () {
                if (!timer.running)
                    queuedAtStop = flow.rowsQueued
            })
            press("setAllBtn")
            obj("setAllDialog").start()
            tryCompare(timer, "running", false, 10000)
            compare(timer.flag, 4)
            verify(queuedAtStop, "rows of the fourth step still queued at the stop")
            compare(notice(), "Volume set\n\tFailed")
            tryVerify(function () { return allAnswered(1) }, 5000, "every row answered")
            tryCompare(win, "gIdle", true, 5000)
            compare(obj("busy").running, false)
            compare(status(1), "Failed")
            // The replies after the stop leave its notice as it was.
            compare(notice(), "Volume set\n\tFailed")
            for (var i = 0; i < count; ++i) {
                if (i === 1)
                    continue
                compare(status(i), "Succeed", "row " + i)
                var expected = []
                for (var s = 1; s <= 4; ++s)
                    expected.push(rig.sceneCommand(4, d.width, d.height, win["g4chCoordScence" + s], s))
                compare(commands(ip(i)), expected, "frames of row " + i)
            }
        }
    }
}
