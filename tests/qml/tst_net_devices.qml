import QtQuick 2.4
import QtTest 1.2
import QtQuick.Window 2.2
import user.SqliteDb 1.0
import "find.js" as Find

// The device group of the window: search, the device dialog and "Del", on
// the real controllers bound to 127.0.0.2 inside the run's namespace. Device
// replies that no device here can give are stood in for by emitting the
// network controller's own signals.
Item {
    id: top
    width: 1024
    height: 768

    SqliteDb { id: store }

    TestCase {
        name: "Devices"
        when: windowShown

        property var win: null
        // Fake devices of the one test that needs them; they would answer
        // every other test's search.
        property var rig: null

        function obj(name) {
            var o = Find.object(win, name)
            // The device dialog's content, once the dialog is made.
            var dialog = Find.object(win, "setDevDialog")
            if (o === null && dialog !== null)
                o = Find.object(dialog.contentItem, name)
            verify(o !== null, "no object " + name)
            return o
        }

        // Opens the window on a store holding these devices:
        // [name, ip, mac, port, mode, define_num, reso].
        function boot(devices) {
            verify(store.connectDb())
            verify(store.createDbTable())
            for (var i = 0; i < devices.length; ++i) {
                var d = devices[i]
                verify(store.insertDb(d[0], d[1], d[2], d[3] || "8234", d[4] || "", d[5] || "", d[6] || ""))
            }
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            waitForRendering(win)
        }

        function cleanup() {
            if (rig) {
                rig.destroy()
                rig = null
            }
            if (win) {
                Find.close(win, "setDevDialog")
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                wait(0)
            }
            verify(store.connectDb())
            for (var n = store.getDbTableIndex(); n > 0; --n)
                store.deleteDb(store.getInfoDb("name", 1))
        }

        function names() {
            var model = obj("ipListModel")
            var list = []
            for (var i = 0; i < model.count; ++i)
                list.push(model.get(i).name)
            return list
        }

        function storedNames() {
            var list = []
            for (var i = 1; i <= store.getDbTableIndex(); ++i)
                list.push(store.getInfoDb("name", i))
            return list
        }

        function select(rows) {
            var table = obj("deviceTable")
            table.selection.clear()
            for (var i = 0; i < rows.length; ++i)
                table.selection.select(rows[i])
        }

        function menuSet() { obj("deviceTable").rowMenu.items[0].trigger() }
        function menuDel() { obj("deviceTable").rowMenu.items[1].trigger() }

        function expectWarning(text) {
            var dialog = obj("tipsDialog")
            compare(dialog.visible, true)
            compare(dialog.title, "Warning")
            compare(dialog.informativeText, text)
            dialog.close()
        }

        function openDialogOn(row) {
            select([row])
            menuSet()
            var dialog = obj("setDevDialog")
            compare(dialog.visible, true)
            return dialog
        }

        // ---- search ----

        function test_searchAddsOnlyUnknownDevices() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Dev3", "192.168.1.103", "0a0b0c0d0e03"]])
            var bar = obj("searchBar")
            var udp = obj("udpCtrl")
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)

            // Replies while the search runs: a new device twice, a known MAC
            // at another address.
            udp.haveDevice("192.168.1.150,0a0b0c0d0e05,8234")
            udp.haveDevice("192.168.1.150,0a0b0c0d0e05,8234")
            udp.haveDevice("192.168.1.200,0a0b0c0d0e01,8234")

            // The header counts the store only once the search has ended;
            // the new rows join the table then.
            var table = obj("deviceTable")
            compare(table.getColumn(1).title, "Dev(2)")
            tryCompare(bar, "searchEnable", 0, 5000)
            compare(table.getColumn(1).title, "Dev(3)")
            compare(bar.progressValue, 1)
            compare(Find.object(bar, "searchPercent").text, "100%")
            var tips = obj("tipsRect")
            verify(tips.visible)
            verify(Find.byText(tips, "Locate Device") !== null)

            compare(names(), ["Dev1", "Dev3", "Dev2"])
            compare(obj("ipListModel").get(2).ip, "192.168.1.150")
            compare(obj("ipListModel").get(2).status, "Standby")
            compare(obj("ipListModel").get(0).ip, "192.168.1.101")
            compare(storedNames(), ["Dev1", "Dev3", "Dev2"])
            compare(store.getInfoDb("mac", 3), "0a0b0c0d0e05")
            compare(store.getInfoDb("ip", 3), "192.168.1.150")
            compare(store.getInfoDb("port", 3), "8234")
            compare(store.getInfoDb("ip", 1), "192.168.1.101")
        }

        // The window's thread is held (a slow disk under a turn's commit)
        // from 330 to 720 ms after the first request, short of the 400 ms
        // that would pause the search: the second request goes late, at
        // once, and a device that answers only it, 150 ms after it came, is
        // still found.
        function test_lateSecondRequestKeepsItsAnswerTime() {
            boot([])
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDevice("127.0.0.3"))
            rig.setSearchAnswer("127.0.0.3", 2, 150)
            var bar = obj("searchBar")
            // Looks every 2 ms for the first request at the device, and
            // holds the thread once it is 330 ms old.
            var hold = Qt.createQmlObject("import user.WallTimer 1.0; WallTimer { interval: 2; repeat: true }", top)
            var heldFrom = -1, heldTo = -1
            hold.triggered.connect(function () {
                var seen = rig.broadcastTimes("127.0.0.3")
                if (seen.length === 0 || rig.nowMs() < seen[0] + 330)
                    return
                hold.stop()
                heldFrom = rig.nowMs()
                while (rig.nowMs() < seen[0] + 720) {
                }
                heldTo = rig.nowMs()
            })
            var end = -1
            var udp = obj("udpCtrl")
            var onEnd = function () { end = rig.nowMs() }
            udp.searchFinishSig.connect(onEnd)
            hold.start()
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)
            tryCompare(bar, "searchEnable", 0, 5000)
            udp.searchFinishSig.disconnect(onEnd)
            hold.destroy()
            var requests = rig.broadcastTimes("127.0.0.3")
            compare(requests.length, 2)
            var first = requests[0]
            console.log("thread held from " + Math.round(heldFrom - first) + " to " + Math.round(heldTo - first)
                        + " ms after the first request, second request at " + Math.round(requests[1] - first)
                        + " ms, end at " + Math.round(end - first) + " ms")
            verify(heldFrom > 0 && heldFrom - first < 345, "held from " + (heldFrom - first))
            verify(requests[1] >= heldTo - 5, "the second request went after the hold-up")
            // Less what the request spent between the search and the wire.
            verify(end - requests[1] >= 380, "the search ended " + (end - requests[1]) + " ms after it")
            compare(names(), ["Dev1"])
            compare(store.getInfoDb("ip", 1), "127.0.0.3")
        }

        // One search, forged replies of distinct devices; returns the
        // longest time (ms) the window's thread did not get to its timers.
        function searchWithForgedReplies(first, count) {
            var ticks = Qt.createQmlObject("import QtQuick 2.4; Timer { interval: 10; repeat: true }", top)
            var last = rig.nowMs(), longest = 0
            ticks.triggered.connect(function () {
                var now = rig.nowMs()
                longest = Math.max(longest, now - last)
                last = now
            })
            var bar = obj("searchBar")
            mouseClick(obj("searchBtn"))
            compare(bar.searchEnable, 1)
            verify(rig.forgeSearchReplies("127.0.0.5", "127.0.0.2", first, count))
            last = rig.nowMs()
            ticks.start()
            tryCompare(bar, "searchEnable", 0, 20000)
            ticks.destroy()
            compare(rig.forgedSent(), count, "every reply went out while the search ran")
            return longest
        }

        // More distinct replies in one search than there are free names
        // among Dev1 to Dev254: exactly the free ones are used, the rest is
        // left out, with one warning per search that counts them. Once all
        // are in use, a further flood costs the window next to nothing.
        function test_floodOfRepliesUsesOnlyFreeNames() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Dev2", "192.168.1.102", "0a0b0c0d0e02"],
                  ["Dev3", "192.168.1.103", "0a0b0c0d0e03"], ["Dev5", "192.168.1.105", "0a0b0c0d0e05"],
                  ["Cam", "192.168.1.106", "0a0b0c0d0e06"]])
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            var free = 250, forged = 260
            ignoreWarning("replies not added, Dev1 to Dev254 in use: " + (forged - free))
            searchWithForgedReplies(0, forged)

            var list = names()
            compare(list.length, 5 + free)
            var expected = []
            for (var n = 1; n <= 254; ++n) {
                if ([1, 2, 3, 5].indexOf(n) < 0)
                    expected.push("Dev" + n)
            }
            compare(list.slice(5), expected)
            var stored = storedNames()
            compare(stored.length, 5 + free)
            compare(stored.indexOf(""), -1, "no device stored without a name")
            compare(win.gDevNum, 5 + free)
            // The first replies got the names, in the order they came.
            compare(store.getInfoDb("mac", 6), rig.forgedMac(0))

            ignoreWarning("replies not added, Dev1 to Dev254 in use: " + forged)
            var longest = searchWithForgedReplies(forged, forged)
            compare(names().length, 5 + free)
            compare(store.getDbTableIndex(), 5 + free)
            // Handled in turns the window's timers keep ticking (some tens of ms
            // apart on a busy machine); a flood taken in one go, with a store
            // query per candidate name, holds it for over a second.
            verify(longest < 500, "the window was held up for " + longest + " ms")
        }

        function test_progressSteps_data() {
            return [
                { tag: "9 steps", steps: 9, value: 0.45, text: "45%" },
                { tag: "21 steps", steps: 21, value: 1, text: "100%" },
                { tag: "25 steps", steps: 25, value: 1, text: "100%" }
            ]
        }

        function test_progressSteps(data) {
            boot([])
            var bar = obj("searchBar")
            for (var i = 0; i < data.steps; ++i)
                obj("udpCtrl").searchProgressAdd()
            fuzzyCompare(bar.progressValue, data.value, 1e-9)
            compare(Find.object(bar, "searchPercent").text, data.text)
        }

        // ---- the device dialog ----

        function test_setNeedsExactlyOneRow_data() {
            return [ { tag: "none", rows: [] }, { tag: "two", rows: [0, 2] } ]
        }

        function test_setNeedsExactlyOneRow(data) {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Dev2", "192.168.1.102", "0a0b0c0d0e02"],
                  ["Dev3", "192.168.1.103", "0a0b0c0d0e03"]])
            select(data.rows)
            menuSet()
            expectWarning("Only one device can be set")
            compare(obj("setDevDialog").visible, false)
        }

        function test_setFillsTheDialog() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Hall", "192.168.1.102", "0a0b0c0d0e02"]])
            var dialog = openDialogOn(1)
            compare(dialog.nameEditText, "Hall")
            compare(dialog.ipEditText, "192.168.1.102")
            compare(dialog.tipsVisible, false)
            compare(win.gDevTabCurrentRow, 1)
            compare(win.gOldDevName, "Hall")
            compare(win.gMacAddr, "0a0b0c0d0e02")
            compare(obj("nameEdit").selectedText, "Hall")
        }

        function test_okRefusesBeforeSending_data() {
            return [
                { tag: "empty name", name: "", ip: "192.168.1.150", hint: "The device name cannot be empty！" },
                { tag: "another device's name", name: "Dev2", ip: "192.168.1.150",
                  hint: "The device name already exists！" },
                { tag: "field above 255", name: "Dev1", ip: "192.168.1.256", hint: "This IP is not available！" },
                { tag: "missing field", name: "Dev1", ip: "192.168.1.", hint: "This IP is not available！" },
                { tag: "empty address", name: "Dev1", ip: "", hint: "This IP is not available！" },
                { tag: "lone high surrogate", name: "Dev\uD800", ip: "192.168.1.150",
                  hint: "This name cannot be stored！" },
                { tag: "lone low surrogate", name: "\uDC00Dev", ip: "192.168.1.150",
                  hint: "This name cannot be stored！" },
                { tag: "U+FFFF", name: "Dev\uFFFF", ip: "192.168.1.150", hint: "This name cannot be stored！" }
            ]
        }

        function test_okRefusesBeforeSending(data) {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Dev2", "192.168.1.102", "0a0b0c0d0e02"]])
            var dialog = openDialogOn(0)
            dialog.nameEditText = data.name
            dialog.ipEditText = data.ip
            mouseClick(obj("okBtn"))
            compare(dialog.tipsText, data.hint)
            compare(dialog.tipsVisible, true)
            // A request sent would end unanswered after 180 ms and say so.
            wait(400)
            compare(dialog.tipsText, data.hint)
            compare(dialog.visible, true)
            compare(names(), ["Dev1", "Dev2"])
        }

        // The unchanged name passes; with no device to echo it the request
        // ends unanswered and nothing changes.
        function test_okSendsAndReportsNoAnswer() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"]])
            var dialog = openDialogOn(0)
            dialog.ipEditText = "127.0.0.160"
            dialog.tipsText = "old"
            dialog.tipsVisible = true
            mouseClick(obj("okBtn"))
            compare(dialog.tipsVisible, false)
            tryCompare(dialog, "tipsVisible", true, 2000)
            compare(dialog.tipsText, "Setting IP failed, point set to retry！")
            compare(dialog.visible, true)
            compare(obj("ipListModel").get(0).ip, "192.168.1.101")
            compare(store.getInfoDb("ip", 1), "192.168.1.101")
        }

        function test_acknowledgedRenameKeepsOtherFields() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01", "8234", "2", "5", "3"],
                  ["Dev2", "192.168.1.102", "0a0b0c0d0e02", "8234", "1", "4", "0"]])
            obj("ipListModel").setProperty(0, "status", "Failed")
            var dialog = openDialogOn(0)
            dialog.nameEditText = "Cam"
            dialog.ipEditText = "127.0.0.77"
            mouseClick(obj("okBtn"))
            // A command flow addresses another device before the echo comes.
            win.gMacAddr = "0a0b0c0d0e02"
            obj("udpCtrl").getDeviceAckSig()

            compare(dialog.visible, false)
            var row = obj("ipListModel").get(0)
            compare([row.name, row.ip, row.status], ["Cam", "127.0.0.77", "Failed"])
            var columns = ["name", "ip", "mac", "port", "mode", "define_num", "reso"]
            var first = [], second = []
            for (var i = 0; i < columns.length; ++i) {
                first.push(store.getInfoDb(columns[i], 1))
                second.push(store.getInfoDb(columns[i], 2))
            }
            compare(first, ["Cam", "127.0.0.77", "0a0b0c0d0e01", "8234", "2", "5", "3"])
            compare(second, ["Dev2", "192.168.1.102", "0a0b0c0d0e02", "8234", "1", "4", "0"])

            // The unanswered end of the real request comes later and changes nothing.
            wait(400)
            compare(obj("ipListModel").get(0).name, "Cam")
        }

        // A name with an emoji, pasted as the operator does: six characters,
        // kept whole, taken by the device and stored.
        function test_pastedEmojiNameStoredWhole() {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDevice("127.0.0.3"))
            boot([["Dev1", "127.0.0.3", "02007f000003"]])
            var dialog = openDialogOn(0)
            var name = "abcde\ud83d\ude00"
            var source = Qt.createQmlObject("import QtQuick 2.4; TextInput { visible: false }", top)
            source.text = name
            source.selectAll()
            source.copy()
            source.destroy()
            typeInto("nameEdit", "")
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(dialog.nameEditText, name)
            mouseClick(obj("okBtn"))
            tryCompare(dialog, "visible", false, 3000)
            compare(obj("ipListModel").get(0).name, name)
            compare(store.getInfoDb("name", 1), name)
        }

        // Answers to configurations the dialog did not ask for leave it alone.
        function test_foreignAnswersChangeNothing() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"]])
            var dialog = openDialogOn(0)
            dialog.nameEditText = "Other"
            obj("udpCtrl").getDeviceAckSig()
            obj("udpCtrl").setDeviceFinishSig()
            compare(dialog.visible, true)
            compare(dialog.tipsVisible, false)
            compare(obj("ipListModel").get(0).name, "Dev1")
            compare(store.getInfoDb("name", 1), "Dev1")

            dialog.close()
            obj("udpCtrl").setDeviceFinishSig()
            menuSet()
            compare(dialog.visible, true)
            compare(dialog.tipsVisible, false)
            compare(dialog.nameEditText, "Dev1")
        }

        function spy(target, signalName) {
            var s = Qt.createQmlObject("import QtTest 1.2; SignalSpy {}", top)
            s.target = target
            s.signalName = signalName
            return s
        }

        // "Read Version" leaves the window idle while its configuration of
        // the first row runs (about 150 ms); "OK" then is refused with the
        // failure hint, and the echo of that other request leaves the
        // dialog's row and record alone. Once it is over, "OK" sends again.
        function test_okWhileAnotherConfigurationRuns() {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            // This device echoes configurations for its own MAC.
            verify(rig.startDevice("127.0.0.3"))
            boot([["Dev1", "127.0.0.3", "02007f000003"], ["Dev2", "127.0.0.4", "0a0b0c0d0e02"]])
            var udp = obj("udpCtrl")
            var echo = spy(udp, "getDeviceAckSig")
            var ended = spy(udp, "setDeviceFinishSig")
            select([0])
            mouseClick(obj("helpBtn"))
            mouseClick(obj("readVersionBtn"))
            compare(win.gIdle, true)

            var dialog = openDialogOn(1)
            dialog.nameEditText = "Cam"
            dialog.ipEditText = "127.0.0.77"
            compare(echo.count, 0, "the flow's configuration is still running")
            mouseClick(obj("okBtn"))
            compare(dialog.tipsVisible, true)
            compare(dialog.tipsText, "Setting IP failed, point set to retry！")

            // The echo of the flow's request.
            echo.wait(1000)
            compare(dialog.visible, true)
            var row = obj("ipListModel").get(1)
            compare([row.name, row.ip], ["Dev2", "127.0.0.4"])
            compare([store.getInfoDb("name", 2), store.getInfoDb("ip", 2)], ["Dev2", "127.0.0.4"])
            compare(obj("ipListModel").get(0).name, "Dev1")

            // Nothing runs now: the dialog's own request goes out and ends
            // unanswered, as no device has Dev2's MAC.
            mouseClick(obj("okBtn"))
            compare(dialog.tipsVisible, false)
            ended.wait(2000)
            compare(echo.count, 1)
            compare(dialog.tipsVisible, true)
            compare(dialog.tipsText, "Setting IP failed, point set to retry！")
            compare(obj("ipListModel").get(1).name, "Dev2")
        }

        // Keys go to the focus window: the dialog has a window of its own.
        // The field's text is replaced by typing, as an operator does.
        function typeInto(fieldName, text) {
            var w = obj("setDevDialog").contentItem.Window.window
            w.requestActivate()
            tryCompare(w, "active", true)
            var field = obj(fieldName)
            mouseClick(field)
            tryCompare(field, "activeFocus", true)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // A dotted address as the configuration datagram carries it.
        function addressHex(ip) {
            var fields = ip.split(".")
            var hex = ""
            for (var i = fields.length - 1; i >= 0; --i)
                hex += ("0" + parseInt(fields[i], 10).toString(16)).slice(-2)
            return hex
        }
        function configuredAddress(datagram) { return datagram.substring(36, 44) }

        // The field's mask takes leading zeros, and a socket reads such a
        // field as octal. The typed address is read as decimal everywhere:
        // "Test IP" pings it, the device is told it, the record and the row
        // keep it, and the next scene "Set" goes there, not to the octal one.
        function test_leadingZerosReadAsDecimal_data() {
            return [
                { tag: "127.0.0.041", typed: "127.0.0.041", plain: "127.0.0.41", octal: "127.0.0.33" },
                { tag: "127.000.000.050", typed: "127000000050", plain: "127.0.0.50", octal: "127.0.0.40" }
            ]
        }

        function test_leadingZerosReadAsDecimal(data) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            // The device of the row echoes configurations for its MAC.
            verify(rig.startDevice("127.0.0.3"))
            verify(rig.startDevice(data.plain))
            verify(rig.startDevice(data.octal))
            boot([["Dev1", "127.0.0.3", "02007f000003"]])
            var dialog = openDialogOn(0)
            typeInto("ipEdit", data.typed)

            // Every address in the namespace answers a ping.
            mouseClick(obj("testIpBtn"))
            tryCompare(dialog, "tipsText", "This IP is not available！", 5000)
            compare(dialog.ipEditText, data.plain)

            typeInto("ipEdit", data.typed)
            mouseClick(obj("okBtn"))
            tryCompare(dialog, "visible", false, 2000)
            var cfg = rig.configFrames("127.0.0.3")
            compare(cfg.length, 1)
            compare(configuredAddress(cfg[0]), addressHex(data.plain))
            compare(obj("ipListModel").get(0).ip, data.plain)
            compare(store.getInfoDb("ip", 1), data.plain)

            select([0])
            mouseClick(obj("previewBtn"))
            tryCompare(obj("ipListModel").get(0), "status", "Succeed", 3000)
            compare(rig.frames(data.plain).length, 1)
            compare(rig.frames(data.octal).length, 0)
        }

        // Addresses the device cannot be given: OK and "Test IP" say why and
        // send or ping nothing, and row and record stay as they were.
        function test_unusableAddressRefused_data() {
            var notDevice = "A device cannot use this IP！"
            var own = "This IP is the computer's own！"
            var taken = "Another device already has this IP！"
            var outside = "Computer IP must be in the same network as device IP"
            return [
                { tag: "0.0.0.0", ip: "0.0.0.0", hint: notDevice },
                { tag: "255.255.255.255", ip: "255.255.255.255", hint: notDevice },
                { tag: "multicast 224.0.0.1", ip: "224.0.0.1", hint: notDevice },
                { tag: "multicast 239.255.255.250", ip: "239.255.255.250", hint: notDevice },
                { tag: "the network's broadcast", ip: "127.0.0.255", hint: notDevice },
                { tag: "the network's own", ip: "127.0.0.0", hint: notDevice },
                { tag: "the computer's", ip: "127.0.0.2", hint: own },
                { tag: "the computer's, leading zeros", ip: "127.000.000.002", hint: own },
                { tag: "another row's", ip: "127.0.0.4", hint: taken },
                { tag: "another row's, leading zero", ip: "127.0.0.04", hint: taken },
                { tag: "another network", ip: "10.0.0.5", hint: outside },
                { tag: "third field differs", ip: "127.0.1.3", hint: outside },
                // Every address of the computer, not only the chosen adapter's.
                { tag: "loopback's own, which the adapter list leaves out", ip: "127.0.0.1", hint: own },
                { tag: "another adapter's, in the same network", ip: "127.0.0.9", hint: own,
                  hosts: "127.0.0.2,127.0.0.9," },
                { tag: "another adapter's, listed first", ip: "127.0.0.9", hint: own,
                  hosts: "127.0.0.9,127.0.0.2,", adapter: 1 }
            ]
        }

        function test_unusableAddressRefused(data) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDevice("127.0.0.3"))
            boot([["Dev1", "127.0.0.3", "02007f000003"], ["Dev2", "127.0.0.4", "02007f000004"]])
            if (data.hosts) {
                obj("timerCtrl").updateIpTriggered(data.hosts)
                obj("ipCom").currentIndex = data.adapter || 0
                compare(obj("ipCom").currentText, "Adapter" + ((data.adapter || 0) + 1) + ":127.0.0.2")
            }
            var dialog = openDialogOn(0)
            typeInto("ipEdit", data.ip)
            mouseClick(obj("okBtn"))
            compare(dialog.tipsText, data.hint)
            compare(dialog.tipsVisible, true)
            mouseClick(obj("testIpBtn"))
            compare(dialog.tipsText, data.hint)
            // A request sent would be echoed within 200 ms and close the
            // dialog; a ping would answer within 1 s.
            wait(1200)
            compare(dialog.tipsText, data.hint)
            compare(dialog.visible, true)
            compare(rig.configFrames("127.0.0.3"), [])
            compare(obj("ipListModel").get(0).ip, "127.0.0.3")
            compare(store.getInfoDb("ip", 1), "127.0.0.3")
        }

        // A second press while the first request awaits its echo is not a
        // request of its own: the echo of the first one is reported, and the
        // device, the row and the record agree on its name and address.
        function test_repeatedOkReportsFirstResult_data() {
            return [
                { tag: "double click", press: "double" },
                { tag: "two clicks 20 ms apart", press: "clicks", gap: 20 },
                { tag: "two clicks 40 ms apart", press: "clicks", gap: 40 },
                { tag: "Return, edit, Return", press: "keys" }
            ]
        }

        function test_repeatedOkReportsFirstResult(data) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDevice("127.0.0.3"))
            boot([["Dev1", "127.0.0.3", "02007f000003"]])
            var udp = obj("udpCtrl")
            var echo = spy(udp, "getDeviceAckSig")
            var ended = spy(udp, "setDeviceFinishSig")
            var dialog = openDialogOn(0)
            typeInto("nameEdit", "Cam")
            typeInto("ipEdit", "127.0.0.77")
            var ok = obj("okBtn")
            if (data.press === "double") {
                mouseDoubleClickSequence(ok, ok.width / 2, ok.height / 2, Qt.LeftButton, Qt.NoModifier, 5)
            } else if (data.press === "clicks") {
                mouseClick(ok)
                compare(ok.enabled, false)
                wait(data.gap)
                mouseClick(ok)
            } else {
                keyClick(Qt.Key_Return)
                keyClick(Qt.Key_Backspace)
                keyClick("8")
                compare(dialog.ipEditText, "127.0.0.78")
                keyClick(Qt.Key_Return)
            }
            compare(echo.count, 0, "the second press came before the echo")
            compare(dialog.tipsVisible, false)

            tryCompare(dialog, "visible", false, 2000)
            compare(echo.count, 1)
            var row = obj("ipListModel").get(0)
            compare([row.name, row.ip], ["Cam", "127.0.0.77"])
            compare([store.getInfoDb("name", 1), store.getInfoDb("ip", 1)], ["Cam", "127.0.0.77"])
            var cfg = rig.configFrames("127.0.0.3")
            compare(cfg.length, 1, "one request, answered at its first broadcast")
            compare(configuredAddress(cfg[0]), addressHex("127.0.0.77"))
            wait(300)
            compare(ended.count, 0)
        }

        function test_randomAddress() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"]])
            var dialog = openDialogOn(0)
            for (var i = 0; i < 30; ++i) {
                mouseClick(obj("randomIpBtn"))
                var m = /^127\.0\.0\.(\d+)$/.exec(dialog.ipEditText)
                verify(m !== null, dialog.ipEditText)
                var last = parseInt(m[1], 10)
                verify(last >= 100 && last <= 249, dialog.ipEditText)
            }

            // Without an adapter the field stays as it was.
            var items = obj("ipItems")
            items.clear()
            items.append({ text: "[No Network Adapter]" })
            dialog.ipEditText = "10.0.0.5"
            mouseClick(obj("randomIpBtn"))
            compare(dialog.ipEditText, "10.0.0.5")
        }

        function test_testAddress() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"]])
            var dialog = openDialogOn(0)
            // 127.0.0.9 answers inside the namespace: it is in use.
            dialog.ipEditText = "127.0.0.9"
            dialog.tipsText = "old"
            mouseClick(obj("testIpBtn"))
            compare(dialog.tipsText, "")
            tryCompare(dialog, "tipsText", "This IP is not available！", 5000)
            compare(dialog.tipsVisible, true)

            obj("udpCtrl").notUseIpSig()
            compare(dialog.tipsText, "The IP available！")

            dialog.ipEditText = "127.0.0."
            mouseClick(obj("testIpBtn"))
            compare(dialog.tipsText, "This IP is not available！")
        }

        // ---- "Del" ----

        function test_deleteFromTheHighestRow() {
            var five = []
            for (var i = 0; i < 5; ++i)
                five.push(["D" + i, "192.168.1." + (110 + i), "0a0b0c0d0e1" + i])
            boot(five)
            select([1, 3])
            menuDel()
            compare(names(), ["D0", "D2", "D4"])
            compare(storedNames(), ["D0", "D2", "D4"])
            compare(obj("deviceTable").selection.count, 0)
            compare(win.gDevNum, 3)
            compare(obj("deviceTable").getColumn(1).title, "Dev(3)")

            menuDel()
            expectWarning("Select at least one device")
            compare(names(), ["D0", "D2", "D4"])
        }

        // While replies are counted against rows, rows stay where they are.
        function test_busyKeepsRowsAndDialog() {
            boot([["Dev1", "192.168.1.101", "0a0b0c0d0e01"], ["Dev2", "192.168.1.102", "0a0b0c0d0e02"]])
            var dialog = openDialogOn(1)
            win.gSettingFlag = 1
            verify(!obj("deviceTable").rowMenu.items[1].enabled)
            menuDel()
            compare(names(), ["Dev1", "Dev2"])
            verify(!obj("okBtn").enabled)
            dialog.okClicked()
            wait(400)
            compare(dialog.tipsVisible, false)
            win.gSettingFlag = 0
        }

        // A device stored with a leading zero in its address, as an earlier
        // version wrote it: nothing is sent to it and its row fails, the
        // others are commanded, and the operator is told to set its address
        // again.
        function test_leadingZeroAddressMustBeSetAgain_data() {
            return [
                { tag: "Set", rows: [0, 1], button: "previewBtn", status: ["Succeed", "Failed"] },
                { tag: "Read Version", rows: [1], button: "readVersionBtn", status: [null, "Failed"] }
            ]
        }

        function test_leadingZeroAddressMustBeSetAgain(data) {
            rig = Qt.createQmlObject("import quor.test 1.0; DeviceRig {}", top)
            verify(rig.startDevice("127.0.0.3"))
            verify(rig.startDevice("127.0.0.33"))
            boot([["Dev1", "127.0.0.3", "02007f000003"], ["Dev2", "127.0.0.041", "02007f000029"]])
            select(data.rows)
            mouseClick(obj("helpBtn"))
            mouseClick(obj(data.button))
            var model = obj("ipListModel")
            tryVerify(function () { return model.get(1).status === "Failed" }, 5000)
            if (data.status[0] !== null)
                tryCompare(model.get(0), "status", data.status[0], 5000)
            var tips = Find.object(win, "tipsDialog")
            verify(tips !== null && tips.visible, "no notice says why the row failed")
            compare(tips.title, "Warning")
            compare(tips.informativeText, "Nothing sent to Dev2: its IP address must be set again")
            // Nor does anything reach the host that the octal reading names.
            compare(rig.frames("127.0.0.33"), [])
        }

        // ---- link tabs ----

        function test_serialTabDisablesSearchAndTable() {
            boot([])
            var tab = obj("linkTab")
            tab.currentIndex = 1
            verify(!obj("searchBtn").enabled)
            verify(!obj("deviceTable").enabled)
            tab.currentIndex = 0
            verify(obj("searchBtn").enabled)
            verify(obj("deviceTable").enabled)

            tab.forceActiveFocus()
            compare(tab.activeFocus, false)
        }
    }
}
