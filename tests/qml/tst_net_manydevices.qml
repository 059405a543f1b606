import QtQuick 2.4
import QtTest 1.2
import user.SqliteDb 1.0
import "find.js" as Find

// One "Search" press with a full network of devices answering at once: the
// window bound to 127.0.0.2 inside the run's namespace, 254 fake devices on
// 127.0.1.1 to 127.0.1.254, each answering both broadcasts from a thread of
// their own.
Item {
    id: top
    width: 1024
    height: 768

    SqliteDb { id: store }

    TestCase {
        name: "ManyDevices"
        when: windowShown

        readonly property int count: 254
        property var win: null
        property var rig: null

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function cleanup() {
            if (win) {
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                wait(0)
            }
            if (rig) {
                rig.destroy()
                rig = null
            }
            verify(store.connectDb())
            store.transaction()
            for (var n = store.getDbTableIndex(); n > 0; --n)
                store.deleteDb(store.getInfoDb("name", 1))
            verify(store.commit())
        }

        // The address and MAC of group device i, as a fake device makes its MAC.
        function deviceIp(i) { return "127.0.1." + (i + 1) }
        function deviceMac(i) { return "02007f0001" + ("0" + (i + 1).toString(16)).slice(-2) }

        function test_everyAnsweringDeviceIsStored() {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDeviceGroup(deviceIp(0), count))
            verify(store.connectDb())
            verify(store.createDbTable())
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            waitForRendering(win)

            var udp = obj("udpCtrl")
            var bar = obj("searchBar")
            // The search ends with its 21st step; the window's own handling
            // of the end (storing and showing the devices) follows it.
            var startAt = -1, steps = [], readyAt = -1
            bar.searchClicked.connect(function () { startAt = rig.nowMs() })
            udp.searchProgressAdd.connect(function () { steps.push(rig.nowMs()) })
            udp.searchFinishSig.connect(function () { readyAt = rig.nowMs() })
            var drops = [rig.udpDrops("127.0.0.2", 1500), rig.udpDrops("127.0.0.2", 8234)]
            verify(drops[0] >= 0 && drops[1] >= 0, "the window's sockets are listed")

            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)
            tryCompare(bar, "searchEnable", 0, 10000)

            // The search keeps its pace with every device answering: the
            // broadcasts at 40 and 440 ms, 400 ms apart, the end 400 ms after
            // the second left the socket. Its 40 ms steps may come up to 2 ms
            // early; how much later they may come is the benchmarks' to say:
            // here a busy machine has 250 ms of room.
            var sent = rig.groupBroadcastTimes(0)
            compare(sent.length, 2)
            compare(steps.length, 21)
            var first = sent[0] - startAt, second = sent[1] - startAt, end = steps[20] - startAt
            var timing = "broadcasts at " + first + " and " + second + " ms, " + (second - first)
                    + " ms apart, end at " + end + " ms"
            console.log(timing + ", button back at " + (readyAt - startAt) + " ms; " + store.getDbTableIndex()
                        + " of " + count + " devices stored; drops at ports 1500 and 8234: "
                        + (rig.udpDrops("127.0.0.2", 1500) - drops[0]) + " and "
                        + (rig.udpDrops("127.0.0.2", 8234) - drops[1]))
            var busyRoom = 250
            verify(first >= 38 && first <= 40 + busyRoom, timing)
            verify(second >= 438 && second <= 440 + busyRoom, timing)
            verify(Math.abs(second - first - 400) <= busyRoom, timing)
            verify(end - second >= 398 && end - second <= 400 + busyRoom, timing)

            // Each device once, in the table and in the store, named in order.
            var model = obj("ipListModel")
            compare(model.count, count)
            compare(store.getDbTableIndex(), count)
            compare(win.gDevNum, count)
            var macs = {}
            for (var i = 0; i < count; ++i) {
                compare(model.get(i).name, "Dev" + (i + 1))
                compare(store.getInfoDb("name", i + 1), "Dev" + (i + 1))
                var mac = store.getInfoDb("mac", i + 1)
                verify(macs[mac] === undefined, "stored once: " + mac)
                macs[mac] = store.getInfoDb("ip", i + 1)
            }
            for (i = 0; i < count; ++i)
                compare(macs[deviceMac(i)], deviceIp(i))

            // The kernel dropped none of the replies.
            compare([rig.udpDrops("127.0.0.2", 1500), rig.udpDrops("127.0.0.2", 8234)], drops)
        }
    }
}
