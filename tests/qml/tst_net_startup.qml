import QtQuick 2.4
import QtTest 1.2
import user.SqliteDb 1.0
import "find.js" as Find

// The window's start-up against a store that holds devices, settings and
// modes, and the choice of the network adapter. Runs with loopback up and
// 127.0.0.2 on it, the one address the host list shows.
Item {
    id: top
    width: 1024
    height: 768

    // The test's own handle on the store file the window opens.
    SqliteDb { id: store }

    TestCase {
        name: "StartUp"
        when: windowShown

        property var win: null

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function openStore() {
            verify(store.connectDb())
            verify(store.createDbTable())
        }

        function boot() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
        }

        function cleanup() {
            if (win) {
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                wait(0)
            }
            openStore()
            for (var n = store.getDbTableIndex(); n > 0; --n)
                store.deleteDb(store.getInfoDb("name", 1))
            var sets = ["4ch", "9ch"]
            for (var s = 0; s < sets.length; ++s) {
                for (n = store["readModeIndex" + sets[s]](); n > 0; --n)
                    store["deleteMode" + sets[s]](store["getModeInfoDb" + sets[s]]("name", 1))
            }
            store.insertArgument("channel", "0")
            store.insertArgument("block", "0")
        }

        function modeNames() {
            var model = obj("selfDefineMode").listModel
            var list = []
            for (var i = 0; i < model.count; ++i)
                list.push(model.get(i).text)
            return list
        }

        function test_storeComesBack_data() {
            return [
                { tag: "4 channels, 3 x 3", channel: "0", block: "0", channelIndex: 0, blockNum: 9,
                  windows: 4, notice: "4picture mode", modes: ["Default", "Quad A", "Quad B"] },
                { tag: "9 channels, 4 x 4", channel: "1", block: "1", channelIndex: 1, blockNum: 16,
                  windows: 9, notice: "9picture mode", modes: ["Default", "Nine"] }
            ]
        }

        function test_storeComesBack(data) {
            openStore()
            var devices = [["Dev1", "192.168.1.101", "0a0b0c0d0e01"],
                           ["Dev3", "192.168.1.103", "0a0b0c0d0e03"],
                           ["Stage", "192.168.1.120", "0a0b0c0d0e20"]]
            for (var i = 0; i < devices.length; ++i)
                verify(store.insertDb(devices[i][0], devices[i][1], devices[i][2], "8234", "", "", ""))
            verify(store.insertArgument("channel", data.channel))
            verify(store.insertArgument("block", data.block))
            verify(store.saveMode4ch("Quad A", 674, 404, 4, 4, 333, 198, 337, 4, 333, 198,
                                     4, 202, 333, 198, 337, 202, 333, 198))
            verify(store.saveMode4ch("Quad B", 674, 404, 4, 4, 666, 396, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0))
            var nine = ["Nine", 674, 404]
            for (i = 0; i < 9; ++i)
                nine.push(4 + (i % 3) * 222, 4 + Math.floor(i / 3) * 132, 222, 132)
            verify(store.saveMode9ch.apply(store, nine))

            boot()

            var model = obj("ipListModel")
            compare(model.count, devices.length)
            for (i = 0; i < devices.length; ++i) {
                compare(model.get(i).name, devices[i][0])
                compare(model.get(i).ip, devices[i][1])
                compare(model.get(i).status, "Standby")
            }
            compare(win.gDevNum, 3)
            compare(obj("deviceTable").getColumn(1).title, "Dev(3)")

            compare(obj("channelCom").currentIndex, data.channelIndex)
            compare(obj("wallCom").currentIndex, data.channelIndex === 0 ? 0 : 1)
            compare(obj("rectGrid").blockNum, data.blockNum)
            var nineButtons = Find.object(win, "selfBtn9ch")
            compare(nineButtons !== null && nineButtons.visible, data.windows === 9)
            for (var n = 1; n <= 9; ++n)
                compare(obj("ch" + n + "Rect").visible, n <= data.windows, "ch" + n + "Rect")
            var tips = obj("tipsRect")
            verify(tips.visible)
            verify(Find.byText(tips, data.notice) !== null, data.notice)

            // Each stored mode of the channel count is listed once.
            compare(modeNames(), data.modes)

            // Restoring the choices wrote nothing back.
            compare(store.getArgument("channel"), data.channel)
            compare(store.getArgument("block"), data.block)
            compare(store.getDbTableIndex(), devices.length)
        }

        function test_adapterEntries_data() {
            return [
                { tag: "two", list: "127.0.0.3,127.0.0.2,",
                  entries: ["Adapter1:127.0.0.3", "Adapter2:127.0.0.2"] },
                { tag: "numbered by position", list: "127.0.0.3,,127.0.0.4,",
                  entries: ["Adapter1:127.0.0.3", "Adapter3:127.0.0.4"] }
            ]
        }

        function test_adapterEntries(data) {
            boot()
            var ipCom = obj("ipCom")
            // The host's own list came at start-up.
            compare(ipCom.currentText, "Adapter1:127.0.0.2")
            ipCom.currentIndex = -1
            obj("timerCtrl").updateIpTriggered(data.list)
            var items = obj("ipItems")
            var texts = []
            for (var i = 0; i < items.count; ++i)
                texts.push(items.get(i).text)
            compare(texts, data.entries)
            compare(ipCom.currentIndex, 0)
            compare(ipCom.currentText, data.entries[0])
            wait(50)
            compare(Find.shown(win, "tipsDialog"), false)
        }

        // A changed list binds its first entry, whatever was chosen before;
        // an address that cannot be bound is reported with the quit notice.
        function test_changedListRebindsToFirstEntry() {
            boot()
            var ipCom = obj("ipCom")
            obj("timerCtrl").updateIpTriggered("127.0.0.2,127.0.0.3,")
            ipCom.currentIndex = 1
            compare(ipCom.currentText, "Adapter2:127.0.0.3")
            wait(50)
            compare(Find.shown(win, "tipsDialog"), false)

            win.gSetCnt = 3
            obj("manyDevTimer").start()
            // 203.0.113.7 belongs to no interface of this namespace.
            obj("timerCtrl").updateIpTriggered("203.0.113.7,127.0.0.3,")
            compare(ipCom.currentIndex, 0)
            tryVerify(function () { return Find.shown(win, "tipsDialog") }, 2000)
            var dialog = obj("tipsDialog")
            compare(dialog.title, "Quit")
            compare(dialog.informativeText, "Bind port failed!\n please reopen the software！")
            compare(dialog.isQuit, 1)
            compare(win.gSetCnt, 0)
            compare(obj("manyDevTimer").running, false)
        }
    }
}
