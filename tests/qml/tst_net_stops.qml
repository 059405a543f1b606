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
        function fillRows(unsendable) {
            var db = obj("sqlite"), model = obj("ipListModel")
            model.clear()
            for (var i = 0; i < count; ++i) {
                var d = i === unsendable ? { name: "SX", ip: "127.0.0.999", mac: "0a0000000999" }
                                         : { name: "S" + i, ip: ip(i), mac: mac(i) }
                if (db.searchDb("name", d.name) !== d.name)
                    verify(db.insertDb(d.name, d.ip, d.mac, "8234", "", "", ""))
                model.append({ name: d.name, ip: d.ip, status: "Standby" })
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

        // Row 1's address takes no command: each of its scenes is missed in
        // the next turn, so its miss of scene 4 ends the Batch Set while the
        // later groups of that step still wait for their turn. Every other
        // row still gets scene 4 and shows its result.
        function test_fourthStepMissOfAnEarlyRow() {
            fillRows(1)
            select(allRows())
            var timer = obj("manyDevTimer"), d = obj("displayRect")
            press("setAllBtn")
            obj("setAllDialog").start()
            tryCompare(timer, "running", false, 10000)
            compare(timer.flag, 4)
            compare(notice(), "Volume set\n\tFailed")
            tryVerify(function () { return allAnswered(1) }, 5000, "every row answered")
            tryCompare(win, "gIdle", true, 5000)
            compare(obj("busy").running, false)
            compare(status(1), "Failed")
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
