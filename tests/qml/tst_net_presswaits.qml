import QtQuick 2.4
import QtTest 1.2
import quor.test 1.0
import "find.js" as Find

// The command presses of the real window while another program holds the
// store file. A press is all that one click starts: every step of a Batch
// Set or a Read, every turn of a Set to two hundred rows. It holds the
// window's thread for one busy wait of the store (5 s) and a little at most,
// sends nothing with an empty or unusable MAC or address, and leaves no row
// under way. The window is bound to 127.0.0.2; the devices sit on 127.0.0.3
// upwards, each with the MAC 02 00 and the octets of its address.
Item {
    id: top
    width: 1024
    height: 768

    DeviceRig { id: rig }

    TestCase {
        name: "PressWaits"
        when: windowShown

        readonly property int many: 200
        property var win: null
        property int folderSerial: 0

        function ip(i) { return "127.0.0." + (3 + i) }
        function mac(i) { return "02007f0000" + ("0" + (3 + i).toString(16)).slice(-2) }
        // An address as the configuration carries it, last field first.
        function ipHex(address) {
            return address.split(".").reverse().map(function (f) {
                return ("0" + Number(f).toString(16)).slice(-2)
            }).join("")
        }

        // Output corners of a 2 x 2 split for 1920 x 1080.
        readonly property var corners: [0, 0, 960, 540,   960, 0, 1920, 540,
                                        0, 540, 960, 1080, 960, 540, 1920, 1080]

        function initTestCase() {
            for (var i = 0; i < many; ++i)
                verify(rig.startDevice(ip(i)), ip(i))
        }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        // A window started on a store file of its own that holds count
        // devices (Dev1 at 127.0.0.3 for one); its table is read from the
        // file, so the rows carry their MACs. withoutMacs: the table is
        // made again from names and addresses alone, as a table not read
        // from the file would be. seed: the file's rows ("name,ip,mac"), in
        // place of those devices.
        function boot(count, withoutMacs, seed) {
            folderSerial += 1
            verify(rig.enterFolder("case" + folderSerial))
            if (!seed) {
                seed = []
                for (var i = 0; i < count; ++i)
                    seed.push((count === 1 ? "Dev1" : "S" + i) + "," + ip(i) + "," + mac(i))
            }
            count = seed.length
            verify(rig.seedDevices("device_db", seed))
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            var model = obj("ipListModel")
            tryCompare(obj("deviceTable"), "rowCount", count)
            compare(model.get(0).mac, seed[0].split(",")[2])
            if (withoutMacs) {
                var rows = []
                for (i = 0; i < count; ++i)
                    rows.push({ name: model.get(i).name, ip: model.get(i).ip, status: "Standby" })
                model.clear()
                for (i = 0; i < count; ++i)
                    model.append(rows[i])
                tryCompare(obj("deviceTable"), "rowCount", count)
            }
            waitForRendering(win)
            var table = obj("deviceTable")
            table.selection.clear()
            table.selection.select(0, count - 1)
            rig.setVersion(ip(0), "V2.5")
            for (var s = 1; s <= 4; ++s) {
                rig.setReadBack(ip(0), s, corners, 3)
                // Four windows side by side, moved by 20 a scene.
                win["g4chCoordScence" + s] = [4 + 20 * s, 4, 160, 200, 170 + 20 * s, 4, 160, 200,
                                              336 + 20 * s, 4, 160, 200, 4 + 20 * s, 210, 160, 190,
                                              3, 674, 404].join(",")
            }
            rig.clearFrames()
        }

        function cleanup() {
            rig.endStoreLocks()
            if (win) {
                obj("manyDevTimer").stop()
                Find.close(win, "setAllDialog")
                Find.close(win, "tipsDialog")
                win.destroy()
                win = null
                // Replies still on their way end in the old window's slots.
                wait(50)
            }
            for (var i = 0; i < many; ++i)
                rig.setMode(ip(i), "ack")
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

        // The warning showing now, closed; "" when none shows.
        function takeWarning() {
            var dialog = Find.object(win, "tipsDialog")
            if (!dialog || !dialog.visible)
                return ""
            var text = dialog.informativeText
            dialog.close()
            return text
        }

        // The operator's click on a button of the window.
        function click(name) {
            var b = obj(name)
            verify(b.enabled, name + " enabled")
            mouseClick(b)
        }

        function start(act) {
            if (act === "batch") {
                click("setAllBtn")
                var dialog = obj("setAllDialog")
                tryCompare(dialog, "visible", true, 2000)
                var yes = Find.object(dialog.contentItem, "setAllYesBtn")
                verify(yes !== null)
                mouseClick(yes)
            } else if (act === "read") {
                click("readBackBtn")
            } else if (act === "set") {
                click("previewBtn")
            } else if (act === "reso") {
                click("resoBtn")
            } else if (act === "border") {
                mouseClick(obj("switchBorder"))
            } else if (act === "play") {
                click("playBtn")
            } else if (act === "interval") {
                obj("playCheckBox").checked = true
                click("playBtn")
            } else {
                var help = obj("helpInfo")
                help.visible = true
                click("readVersionBtn")
            }
        }

        // Whether the press has ended: nothing counts replies or steps, and
        // no row is under way.
        function ended(act) {
            if (!win.gIdle)
                return false
            if (act === "version")
                return status(0) !== "Processing"
            return true
        }

        // Another program takes the file's exclusive lock (readers wait
        // too) for lockMs (if any); the press is made and measured until it
        // has ended, every warning shown meanwhile taken as it shows.
        function pressAndMeasure(act, lockMs) {
            if (lockMs > 0)
                verify(rig.holdStoreLock("device_db", "exclusive", lockMs))
            rig.startHeartbeat()
            var begun = rig.nowMs()
            start(act)
            var warnings = []
            for (var n = 0; n < 2000 && rig.nowMs() - begun < 45000; ++n) {
                var w = takeWarning()
                if (w !== "")
                    warnings.push(w)
                if (ended(act) && rig.nowMs() - begun > 300)
                    break
                wait(20)
            }
            // A little more, so that a wait left for later shows.
            wait(300)
            var w2 = takeWarning()
            if (w2 !== "")
                warnings.push(w2)
            return { ms: rig.nowMs() - begun, longest: rig.longestHeartbeatGapMs(),
                     stalls: rig.heartbeatStallsMs(), warnings: warnings }
        }

        // The configurations the devices saw: each one whole, for the MAC
        // and address of row 0's device.
        function checkConfigurations(tag) {
            var cfg = rig.configFrames(ip(0)), empty = 0
            for (var i = 0; i < cfg.length; ++i) {
                if (cfg[i].length !== 80 || cfg[i].substr(0, 12) !== mac(0)
                        || cfg[i].substr(36, 8) !== ipHex(ip(0)))
                    empty += 1
            }
            console.log(tag + ": " + cfg.length + " configuration broadcasts, " + empty
                        + " of them without the device's MAC and address"
                        + (empty > 0 ? " (" + cfg[0].length / 2 + " bytes)" : ""))
            compare(empty, 0, "configurations without the device's MAC and address")
            return cfg.length
        }

        function noRowUnderWay(count) {
            var busy = []
            for (var i = 0; i < count; ++i) {
                var s = status(i)
                if (s === "Processing" || s === "Disposing" || s === "Standby")
                    busy.push(i + " " + s)
            }
            compare(busy, [], "rows not ended")
        }

        function report(tag, held) {
            console.log(tag + ": the press took " + Math.round(held.ms) + " ms, the window's thread held "
                        + Math.round(held.longest) + " ms at most and " + Math.round(held.stalls)
                        + " ms in all; notice " + JSON.stringify(notice()) + ", warnings "
                        + JSON.stringify(held.warnings))
        }

        function checkHeld(held) {
            verify(held.longest <= 6500, "the window's thread was held " + held.longest + " ms")
            verify(held.stalls <= 6500, "the window's thread was held " + held.stalls + " ms in all")
        }

        // Rows read from the file at start-up: the press needs nothing of
        // the file, and the lock changes nothing of what it does.
        function test_pressUnderALongLock_data() {
            return [
                { tag: "Batch Set", act: "batch", rows: 1, text: "Volume Set\n\tSucceed",
                  sent: function () {
                      var s = []
                      for (var k = 1; k <= 4; ++k)
                          s.push(rig.sceneCommand(4, 674, 404, win["g4chCoordScence" + k], k))
                      return s
                  } },
                { tag: "Read", act: "read", rows: 1, text: "Read the device\n  Succeed",
                  sent: function () {
                      return [rig.readBackCommand(1), rig.readBackCommand(2), rig.readBackCommand(3),
                              rig.readBackCommand(4)]
                  } },
                { tag: "Set to 200 rows", act: "set", rows: many, text: "SCENE\n\tSucceed",
                  sent: function () { return [rig.sceneCommand(4, 674, 404, win.g4chCoordScence1, 1)] } },
                { tag: "resolution", act: "reso", rows: 1, text: "Set Resolution\n\tSucceed",
                  sent: function () { return [rig.resolutionCommand(3)] } },
                { tag: "border", act: "border", rows: 1, text: "Show Border\n  Succeed",
                  sent: function () { return [rig.borderCommand(1)] } },
                { tag: "switching", act: "play", rows: 1, text: "Auto Switch\n\tSucceed",
                  sent: function () { return [rig.playCommand()] } },
                { tag: "interval", act: "interval", rows: 1, text: "Set Interval \n\tSucceed",
                  sent: function () { return [rig.intervalCommand("1")] } },
                { tag: "version", act: "version", rows: 1,
                  sent: function () { return [rig.versionCommand()] } }
            ]
        }

        function test_pressUnderALongLock(data) {
            boot(data.rows, false)
            var held = pressAndMeasure(data.act, 25000)
            report(data.tag + " under an exclusive lock of 25 s", held)
            checkHeld(held)
            verify(checkConfigurations(data.tag) >= 1, "a configuration before the commands")
            noRowUnderWay(data.rows)
            compare(held.warnings, [])
            if (data.act === "version")
                compare(obj("helpInfo").tipsTxt, "V2.5")
            else
                compare(notice(), data.text)
            for (var i = 0; i < data.rows; ++i)
                compare(status(i), "Succeed", "row " + i)
            var sent = data.sent()
            for (i = 0; i < data.rows; ++i)
                compare(commands(ip(i)), sent, "commands to row " + i)
        }

        // Rows that carry no MAC: each press looks them up in the file once,
        // within one busy wait; a device whose MAC could not be had gets
        // nothing, its row fails, and the press tells why once, with the
        // store's reason.
        function test_rowsWithoutMacsUnderALongLock_data() {
            return [
                { tag: "Batch Set", act: "batch", rows: 1, text: "Volume set\n\tFailed",
                  names: "Dev1" },
                { tag: "Read", act: "read", rows: 1, text: "Read the device\n  Failed", names: "Dev1" },
                { tag: "Set to 200 rows", act: "set", rows: many, text: "SCENE\n\tFailed",
                  names: "S0, S1, S2 and 197 more" }
            ]
        }

        function test_rowsWithoutMacsUnderALongLock(data) {
            boot(data.rows, true)
            var held = pressAndMeasure(data.act, 25000)
            report(data.tag + ", rows without MACs, under an exclusive lock of 25 s", held)
            checkHeld(held)
            checkConfigurations(data.tag)
            noRowUnderWay(data.rows)
            compare(held.warnings, ["Nothing sent to " + data.names
                                    + ": the store could not be read: database is locked"])
            compare(notice(), data.text)
            for (var i = 0; i < data.rows; ++i) {
                compare(status(i), "Failed", "row " + i)
                compare(rig.frames(ip(i)), [], "frames to row " + i)
            }
            compare(rig.configFrames(ip(0)), [])
        }

        // A lock shorter than the busy wait only delays a press: the Read
        // asks for all four scenes and reads them.
        function test_readUnderAShortLock_data() {
            return [
                { tag: "rows from the file", withoutMacs: false },
                { tag: "rows without MACs", withoutMacs: true }
            ]
        }

        function test_readUnderAShortLock(data) {
            boot(1, data.withoutMacs)
            var held = pressAndMeasure("read", 2000)
            report("Read, " + data.tag + ", under an exclusive lock of 2 s", held)
            checkHeld(held)
            checkConfigurations("Read, " + data.tag)
            compare(held.warnings, [])
            compare(notice(), "Read the device\n  Succeed")
            compare(status(0), "Succeed")
            compare(commands(ip(0)), [rig.readBackCommand(1), rig.readBackCommand(2),
                                      rig.readBackCommand(3), rig.readBackCommand(4)])
        }
    
        // A device stored with an address or MAC that cannot be sent to:
        // nothing goes to it (nor to where the socket would read its
        // address), its row fails, and each press tells why once. Dev1 beside
        // it is commanded as ever.
        function test_unreachableDevice_data() {
            return [
                // The socket would read .010 as .8, where another device sits.
                { tag: "address with a leading zero", ip: "127.0.0.010", mac: mac(5),
                  why: "its IP address must be set again" },
                { tag: "address out of range", ip: "127.0.0.300", mac: mac(5),
                  why: "its IP address must be set again" },
                { tag: "no MAC", ip: ip(5), mac: "", why: "its MAC address is not known" },
                { tag: "MAC cut short", ip: ip(5), mac: "02007f00", why: "its MAC address is not usable" }
            ]
        }

        function test_unreachableDevice(data) {
            boot(0, false, ["Dev1," + ip(0) + "," + mac(0), "Dev2," + data.ip + "," + data.mac])
            var table = obj("deviceTable")
            var held = pressAndMeasure("set", 0)
            compare(held.warnings, ["Nothing sent to Dev2: " + data.why])
            compare(notice(), "SCENE\n\tFailed")
            compare(status(0), "Succeed")
            compare(status(1), "Failed")
            compare(commands(ip(0)), [rig.sceneCommand(4, 674, 404, win.g4chCoordScence1, 1)])
            checkConfigurations("Set beside a device with " + data.tag)
            for (var i = 1; i < 10; ++i)
                compare(rig.frames(ip(i)), [], "frames to " + ip(i))

            rig.clearFrames()
            table.selection.clear()
            table.selection.select(1)
            held = pressAndMeasure("read", 0)
            compare(held.warnings, ["Nothing sent to Dev2: " + data.why])
            compare(notice(), "Read the device\n  Failed")
            compare(status(1), "Failed")
            compare(rig.configFrames(ip(0)), [])
            for (i = 0; i < 10; ++i)
                compare(rig.frames(ip(i)), [], "frames to " + ip(i))
        }
    }
}
