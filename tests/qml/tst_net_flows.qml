import QtQuick 2.4
import QtTest 1.2
import quor.test 1.0
import "find.js" as Find

// The command flows of the real window on the network tab, against fake
// devices on loopback addresses of the test's own network namespace.
Item {
    id: top
    width: 1024
    height: 768

    DeviceRig { id: rig }

    TestCase {
        name: "NetworkFlows"
        when: windowShown

        property var win: null
        // name, stored address, MAC; the third row lies in another network.
        property var devices: [
            { name: "Dev1", ip: "127.0.0.3", mac: "0a0000000002" },
            { name: "Dev2", ip: "127.0.0.4", mac: "0a0000000003" },
            { name: "Dev3", ip: "127.0.1.9", mac: "0a0000000109" },
            { name: "Dev4", ip: "127.0.0.999", mac: "0a0000000999" }
        ]

        function initTestCase() {
            verify(rig.startDevice("127.0.0.3"))
            verify(rig.startDevice("127.0.0.4"))
        }

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            var db = obj("sqlite"), rows = obj("ipListModel")
            rows.clear()
            for (var i = 0; i < devices.length; ++i) {
                var d = devices[i]
                if (db.searchDb("name", d.name) !== d.name)
                    verify(db.insertDb(d.name, d.ip, d.mac, "8234", "", "", ""))
                rows.append({ name: d.name, ip: d.ip, status: "Standby" })
            }
            tryCompare(obj("deviceTable"), "rowCount", devices.length)
            // The namespace's one listed address is the host's.
            compare(obj("ipCom").currentText, "Adapter1:127.0.0.2")
            rig.setMode("127.0.0.3", "ack")
            rig.setMode("127.0.0.4", "ack")
            rig.setLateReadBack("127.0.0.3", 0, 0)
            rig.clearFrames()
        }

        function cleanup() {
            rig.endLoad()
            obj("manyDevTimer").stop()
            Find.close(win, "tipsDialog")
            win.destroy()
            win = null
            // Replies still on their way end in the old window's slots.
            wait(50)
        }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function select(rows) {
            var table = obj("deviceTable")
            table.selection.clear()
            for (var i = 0; i < rows.length; ++i)
                table.selection.select(rows[i])
        }

        function notice() {
            var n = obj("tipsRect")
            for (var i = 0; i < n.children.length; ++i)
                if (n.children[i].textFormat !== undefined)
                    return n.children[i].text
            return null
        }

        function status(row) { return obj("ipListModel").get(row).status }

        function commands(ip) {
            var list = rig.frames(ip), out = []
            for (var i = 0; i < list.length; ++i)
                out.push(rig.commandOf(list[i]))
            return out
        }

        function press(name) {
            var b = obj(name)
            verify(b.enabled, name + " enabled")
            b.clicked()
        }

        // "Batch Set", then "Yes" of its question.
        function batchSet() {
            press("setAllBtn")
            obj("setAllDialog").start()
        }

        // The current windows as the scene layout string a "Set" makes.
        function windowString(n) {
            var f = []
            for (var k = 1; k <= n; ++k) {
                var c = obj("ch" + k + "Rect")
                f.push(c.x, c.y, c.width, c.height)
            }
            var d = obj("displayRect")
            return f.concat([3 - obj("resolutionCom").currentIndex, d.width, d.height]).join(",")
        }

        // Numbers (or their texts) less than tol away from expected.
        function compareNear(actual, expected, tol, what) {
            compare(actual.length, expected.length, what + ": fields")
            for (var i = 0; i < expected.length; ++i) {
                var a = Number(actual[i])
                verify(Math.abs(a - expected[i]) < tol,
                       what + ", field " + i + ": " + a + ", expected " + expected[i])
            }
        }

        function waitIdle(ms) {
            tryCompare(win, "gSettingFlag", 0, ms)
            tryCompare(obj("manyDevTimer"), "running", false, ms)
        }

        // ---- scene "Set" ---------------------------------------------------

        function test_setScene_data() {
            return [
                { tag: "both answer", rows: [0, 1], modes: ["ack", "ack"],
                  status: ["Succeed", "Succeed"], text: "SCENE\n\tSucceed" },
                { tag: "one silent", rows: [0, 1], modes: ["ack", "silent"],
                  status: ["Succeed", "Failed"], text: "SCENE\n\tFailed" },
                // Row 3's address cannot be sent to: its miss comes first,
                // the acknowledgement last, and the text is still the failure.
                { tag: "miss before ack", rows: [0, 3], modes: ["ack", "ack"],
                  status: ["Succeed", "Failed"], text: "SCENE\n\tFailed" }
            ]
        }

        function test_setScene(data) {
            rig.setMode("127.0.0.3", data.modes[0])
            rig.setMode("127.0.0.4", data.modes[1])
            select(data.rows)
            win.gScenceFlag = 2
            obj("resolutionCom").currentIndex = 1
            var expected = windowString(4)
            press("previewBtn")
            compare(win.gSettingFlag, 1)
            compare(obj("busy").running, true)
            compare(obj("previewBtn").enabled, false)
            compare(status(data.rows[0]), "Processing")
            compare(status(data.rows[1]), "Processing")
            compare(win.gSetNum, 2)
            compare(win.g4chCoordScence2, expected)
            compare(expected.split(",").length, 19)

            waitIdle(3000)
            compare(status(data.rows[0]), data.status[0])
            compare(status(data.rows[1]), data.status[1])
            compare(notice(), data.text)
            compare(obj("busy").running, false)
            compare(obj("previewBtn").enabled, true)

            // Only the first row's configuration call broadcasts, with its MAC.
            var cfg = rig.configFrames("127.0.0.3")
            verify(cfg.length >= 1)
            for (var i = 0; i < cfg.length; ++i)
                verify(cfg[i].indexOf(devices[data.rows[0]].mac) >= 0, cfg[i])

            // The device got the frame the protocol makes of that string.
            var d = obj("displayRect")
            var cmds = commands("127.0.0.3")
            verify(cmds.length >= 1)
            compare(cmds[0], rig.sceneCommand(4, d.width, d.height, expected, 2))
        }

        function test_setScene9ch() {
            obj("channelCom").currentIndex = 1
            select([0])
            var expected = windowString(9)
            press("previewBtn")
            waitIdle(3000)
            compare(notice(), "SCENE\n\tSucceed")
            compare(win.g9chCoordScence1, expected)
            compare(win.g4chCoordScence1.split(",").length, 19)
            var d = obj("displayRect")
            compare(commands("127.0.0.3"), [rig.sceneCommand(9, d.width, d.height, expected, 1)])
        }

        // ---- guards ----------------------------------------------------------

        function test_guards_data() {
            var none = "Select at least one device"
            var one = "Only one device can be selected"
            var seg = "Computer IP must be in the same network as device IP"
            return [
                { tag: "set, none", act: "set", rows: [], kind: "Warning", msg: none },
                { tag: "set, other network", act: "set", rows: [0, 2], kind: "Error", msg: seg },
                { tag: "resolution, none", act: "reso", rows: [], kind: "Warning", msg: none },
                { tag: "resolution, other network", act: "reso", rows: [2], kind: "Error", msg: seg },
                { tag: "border, none", act: "border", rows: [], kind: "Warning", msg: none },
                { tag: "border, other network", act: "border", rows: [2], kind: "Error", msg: seg },
                { tag: "switching, none", act: "play", rows: [], kind: "Warning", msg: none },
                { tag: "switching, other network", act: "play", rows: [2], kind: "Error",
                  msg: "Computer IP must be in the same network segment as device IP" },
                { tag: "batch set, none", act: "batch", rows: [], kind: "Warning", msg: none },
                { tag: "batch set, other network", act: "batch", rows: [1, 2], kind: "Error", msg: seg },
                { tag: "read, two", act: "read", rows: [0, 1], kind: "Warning", msg: one },
                { tag: "read, other network", act: "read", rows: [2], kind: "Error", msg: seg },
                { tag: "version, two", act: "version", rows: [0, 1], kind: "Warning", msg: one },
                { tag: "version, none", act: "version", rows: [], kind: "Warning", msg: one },
                { tag: "version, other network", act: "version", rows: [2], kind: "Error", msg: seg }
            ]
        }

        function test_guards(data) {
            select(data.rows)
            if (data.act === "set")
                press("previewBtn")
            else if (data.act === "reso")
                press("resoBtn")
            else if (data.act === "border")
                obj("switchBorder").checked = true
            else if (data.act === "play")
                press("playBtn")
            else if (data.act === "batch")
                batchSet()
            else if (data.act === "read")
                press("readBackBtn")
            else
                obj("helpInfo").readVersion()
            // A batch run meets its guards at its first step.
            tryVerify(function () { return Find.shown(win, "tipsDialog") }, 1000)
            var dialog = obj("tipsDialog")
            compare(dialog.title, data.kind)
            compare(dialog.informativeText, data.msg)
            compare(win.gSettingFlag, 0)
            tryCompare(obj("manyDevTimer"), "running", false, 1000)
            compare(obj("playText").text, "Auto Switch")
            if (data.act === "border") {
                compare(win.gBorderEn, 1)
                compare(obj("switchBorder").checked, true)
            }
            for (var i = 0; i < 4; ++i)
                compare(status(i), "Standby")
            // Past the first send of a command that would have gone out.
            wait(700)
            compare(rig.frames("127.0.0.3").length, 0)
            compare(rig.frames("127.0.0.4").length, 0)
        }

        // ---- further commands --------------------------------------------------

        function test_commands_data() {
            return [
                { tag: "border on", act: "border", on: true, cmd: "ab", text: "Show Border\n  Succeed" },
                { tag: "border off", act: "border", on: false, cmd: "ac", text: "Hidden Border\n  Succeed" },
                { tag: "resolution 1280", act: "reso", index: 3, cmd: "a700",
                  status: "Disposing", text: "Set Resolution\n\tSucceed" },
                { tag: "resolution 1080p50", act: "reso", index: 1, cmd: "a702",
                  status: "Disposing", text: "Set Resolution\n\tSucceed" },
                { tag: "auto switch", act: "play", cmd: "a8", label: "Stop Switch",
                  text: "Auto Switch\n\tSucceed" },
                { tag: "stop switch", act: "play", before: "Stop Switch", cmd: "aa",
                  label: "Auto Switch", text: "Stop switch\n\tSucceed" },
                { tag: "interval", act: "play", interval: "30", cmd: "a91e", label: "Set",
                  text: "Set Interval \n\tSucceed" },
                { tag: "empty interval", act: "play", interval: "", cmd: "a901", label: "Set",
                  field: "1", text: "Set Interval \n\tSucceed" }
            ]
        }

        function test_commands(data) {
            select([0, 1])
            if (data.act === "border") {
                if (!data.on) {
                    // Switched on quietly first: no row selected.
                    select([])
                    obj("switchBorder").checked = true
                    obj("tipsDialog").close()
                    select([0, 1])
                }
                obj("switchBorder").checked = data.on
            } else if (data.act === "reso") {
                obj("resolutionCom").currentIndex = data.index
                press("resoBtn")
            } else {
                if (data.before)
                    obj("playText").text = data.before
                if (data.interval !== undefined) {
                    obj("playCheckBox").checked = true
                    compare(obj("playText").text, "Set")
                    obj("playTimeEdit").text = data.interval
                }
                press("playBtn")
                compare(obj("playText").text, data.label)
            }
            compare(win.gSettingFlag, 1)
            compare(status(0), data.status || "Processing")
            waitIdle(3000)
            compare(notice(), data.text)
            compare(status(0), "Succeed")
            compare(status(1), "Succeed")
            compare(commands("127.0.0.3"), [data.cmd])
            compare(commands("127.0.0.4"), [data.cmd])
            if (data.field)
                compare(obj("playTimeEdit").text, data.field)
        }

        function test_intervalBoxLabel() {
            var box = obj("playCheckBox"), label = obj("playText")
            label.text = "Stop Switch"
            box.checked = true
            compare(label.text, "Set")
            box.checked = false
            compare(label.text, "Auto Switch")
        }

        // ---- batch set -----------------------------------------------------------

        function sceneString(x) {
            // Four windows side by side, moved by x, on the 674 x 404 preview.
            return [4 + x, 4, 160, 200, 170 + x, 4, 160, 200, 336 + x, 4, 160, 200,
                    4 + x, 210, 160, 190, 3, 674, 404].join(",")
        }

        function test_batchSetRealTime() {
            compare(obj("displayRect").width, 674)
            win.g4chCoordScence1 = sceneString(0)
            // Made on a smaller preview: converted with the size it was made on.
            win.g4chCoordScence2 = [4, 4, 221, 135, 225, 4, 221, 135, 4, 139, 221, 135,
                                    225, 139, 221, 135, 1, 450, 278].join(",")
            win.g4chCoordScence3 = sceneString(20)
            win.g4chCoordScence4 = sceneString(40)
            select([0, 1])
            var start = rig.nowMs()
            batchSet()
            verify(obj("manyDevTimer").running)
            compare(obj("busy").running, true)
            tryVerify(function () { return status(0) === "Processing" }, 1000)
            tryCompare(obj("manyDevTimer"), "running", false, 7000)
            var took = rig.nowMs() - start
            compare(notice(), "Volume Set\n\tSucceed")
            compare(status(0), "Succeed")
            compare(status(1), "Succeed")
            compare(obj("busy").running, false)
            // Steps 150 ms after the start and 1500 ms apart; each device
            // sends 600 ms after its call; the run ends with the fourth
            // acknowledgement, before scene 4 would go a second time.
            // A fifth step at 6150 ms would send scene 4 again.
            verify(took >= 5250 && took < 6150, "took " + took)
            var sizes = [[674, 404], [450, 278], [674, 404], [674, 404]]
            var ips = ["127.0.0.3", "127.0.0.4"]
            for (var i = 0; i < ips.length; ++i) {
                var cmds = commands(ips[i]), times = rig.frameTimes(ips[i])
                compare(cmds.length, 4, ips[i])
                for (var s = 1; s <= 4; ++s) {
                    compare(cmds[s - 1], rig.sceneCommand(4, sizes[s - 1][0], sizes[s - 1][1],
                                                          win["g4chCoordScence" + s], s), "scene " + s)
                    var at = times[s - 1] - start
                    var due = 150 + 600 + (s - 1) * 1500
                    verify(at >= due && at < due + 300, "scene " + s + " at " + at + ", due " + due)
                }
            }
            // The preview shows the last scene sent.
            compare(win.gScenceFlag, 4)
            compare(obj("ch1Rect").x, 44)
        }

        // The run's table, the timer fired by the test; devices stay silent
        // so that no reply ends the run meanwhile.
        function test_batchSteps() {
            rig.setMode("127.0.0.3", "silent")
            select([0])
            var timer = obj("manyDevTimer")
            batchSet()
            compare(timer.interval, 150)
            compare(timer.flag, 0)
            var table = [ [1, 1, 1500, true], [2, 2, 1500, true], [3, 3, 1500, true],
                          [4, 4, 1500, true], [5, 4, 1500, true], [6, 4, 150, false] ]
            for (var i = 0; i < table.length; ++i) {
                timer.triggered()
                compare(timer.flag, table[i][0], "flag after firing " + (i + 1))
                compare(win.gScenceFlag, table[i][1])
                compare(timer.interval, table[i][2])
                compare(timer.running, table[i][3])
                compare(win.gIdle, !table[i][3])
                if (timer.running)
                    timer.interval = 1000000
            }
            // Steps 1 to 5 each sent a scene: 1, 2, 3, 4, 4 (the slots send
            // side by side, so in any order).
            tryVerify(function () { return rig.frames("127.0.0.3").length === 5 }, 2000)
            var cmds = commands("127.0.0.3"), scenes = []
            for (i = 0; i < cmds.length; ++i)
                scenes.push(cmds[i].substr(cmds[i].length - 2))
            compare(scenes.sort(), ["01", "02", "03", "04", "04"])
        }

        // Reply counting of a batch set, the replies given by the test.
        function test_batchCounting_data() {
            return [
                { tag: "all acknowledged", rows: [0],
                  replies: [[["ack", 0]], [["ack", 0]], [["ack", 0]], [["ack", 0]]],
                  status: ["Succeed"], text: "Volume Set\n\tSucceed", stopsAt: 4 },
                { tag: "one never answers", rows: [0, 1],
                  replies: [[["ack", 0], ["miss", 1]], [["ack", 0], ["miss", 1]],
                            [["ack", 0], ["miss", 1]], [["ack", 0], ["miss", 1]]],
                  status: ["Succeed", "Failed"], text: "Volume set\n\tFailed", stopsAt: 4 },
                { tag: "an early miss", rows: [0],
                  replies: [[["miss", 0]], [["ack", 0]], [["ack", 0]], [["ack", 0]], [["ack", 0]]],
                  status: ["Failed"], text: "Volume set\n\tFailed", stopsAt: 5 }
            ]
        }

        function test_batchCounting(data) {
            rig.setMode("127.0.0.3", "silent")
            rig.setMode("127.0.0.4", "silent")
            select(data.rows)
            var timer = obj("manyDevTimer"), udp = obj("udpCtrl")
            batchSet()
            for (var step = 0; step < data.replies.length; ++step) {
                verify(timer.running, "running at step " + (step + 1))
                timer.triggered()
                timer.interval = 1000000
                var r = data.replies[step]
                for (var i = 0; i < r.length; ++i) {
                    if (r[i][0] === "ack")
                        udp.getAck(r[i][1])
                    else
                        udp.missDevice(r[i][1])
                }
            }
            compare(timer.running, false)
            compare(timer.flag, data.stopsAt)
            compare(notice(), data.text)
            for (i = 0; i < data.rows.length; ++i)
                compare(status(data.rows[i]), data.status[i])
        }

        // ---- read-back and version -------------------------------------------

        // Output corners of a 2 x 2 split for 1920 x 1080 (code 3).
        property var corners: [0, 0, 960, 540,   960, 0, 1920, 540,
                               0, 540, 960, 1080, 960, 540, 1920, 1080]

        function test_readBack() {
            for (var s = 1; s <= 4; ++s)
                rig.setReadBack("127.0.0.3", s, corners, 3)
            obj("resolutionCom").currentIndex = 3
            select([0])
            var timer = obj("manyDevTimer")
            press("readBackBtn")
            verify(timer.running)
            for (s = 1; s <= 4; ++s) {
                timer.triggered()
                if (timer.running)
                    timer.interval = 1000000
                compare(status(0), "Processing")
                if (s < 4)
                    tryCompare(win, "gReadTimes", s, 3000)
            }
            tryCompare(timer, "running", false, 3000)
            compare(notice(), "Read the device\n  Succeed")
            compare(status(0), "Succeed")
            compare(win.gDevTabCurrentRow, 0)
            compare(obj("resolutionCom").currentIndex, 0)
            // 960 output pixels of 1920 are half of the 666-pixel layout
            // area; each comes back within a preview pixel of it.
            var expected = [4, 4, 333, 198, 337, 4, 333, 198, 4, 202, 333, 198, 337, 202, 333, 198,
                            3, 674, 404]
            for (s = 1; s <= 4; ++s)
                compareNear(win["g4chCoordScence" + s].split(","), expected, 1, "scene " + s)
            compareNear([obj("ch4Rect").x, obj("ch4Rect").y], [337, 202], 1, "window 4")
            var sent = commands("127.0.0.3"), reads = []
            for (var i = 0; i < sent.length; ++i)
                if (sent[i].substr(0, 2) === "a6")
                    reads.push(sent[i])
            compare(reads, [rig.readBackCommand(1), rig.readBackCommand(2), rig.readBackCommand(3),
                            rig.readBackCommand(4)])
        }

        function test_readBackFails_data() {
            var nine = []
            for (var i = 0; i < 9; ++i)
                nine.push(0, 0, 640, 360)
            return [
                { tag: "no reply", mode: "silent" },
                { tag: "nine windows while four are chosen", mode: "ack", corners: nine }
            ]
        }

        function test_readBackFails(data) {
            rig.setMode("127.0.0.3", data.mode)
            if (data.corners)
                rig.setReadBack("127.0.0.3", 1, data.corners, 0)
            select([0])
            var before = win.g4chCoordScence1
            var timer = obj("manyDevTimer")
            press("readBackBtn")
            timer.triggered()
            timer.interval = 1000000
            tryCompare(timer, "running", false, 5000)
            compare(notice(), "Read the device\n  Failed")
            compare(status(0), "Failed")
            compare(win.gReadTimes, 0)
            compare(win.g4chCoordScence1, before)
            rig.setReadBack("127.0.0.3", 1, corners, 3)
        }

        // Corners x1, y1, x2, y2 of the four windows that a store-scene
        // command text carries for 1280 x 720 (reso 0) or 1920 x 1080 (1):
        // "a5", eight items of a number and four words, the scene.
        function storedCorners(cmd, reso) {
            var out = []
            for (var k = 0; k < 4; ++k) {
                var item = cmd.substr(2 + 18 * (4 * reso + k) + 2, 16)
                for (var c = 0; c < 4; ++c)
                    out.push(parseInt(item.substr(4 * c, 4), 16))
            }
            return out
        }

        // One Read of the four scenes, the timer fired by the test.
        function readAll() {
            var timer = obj("manyDevTimer")
            press("readBackBtn")
            for (var s = 1; s <= 4; ++s) {
                timer.triggered()
                if (timer.running)
                    timer.interval = 1000000
                if (s < 4)
                    tryCompare(win, "gReadTimes", s, 3000)
            }
            tryCompare(timer, "running", false, 3000)
            compare(notice(), "Read the device\n  Succeed")
        }

        // The Read in real time from a device that answers every request
        // 700 ms late, scene s holding window s alone: the answers to a
        // scene's later copies come after the next scene's read-back has
        // begun, and each scene still gets its own layout.
        function test_readLateDevice() {
            var A = obj("displayRect").width - 8
            for (var s = 1; s <= 4; ++s) {
                var c = []
                for (var k = 1; k <= 4; ++k)
                    c = c.concat(k === s ? [0, 0, 1918, 1078] : [0, 0, 0, 0])
                rig.setReadBack("127.0.0.3", s, c, 3)
            }
            rig.setMode("127.0.0.3", "late 700")
            select([0])
            press("readBackBtn")
            tryCompare(obj("manyDevTimer"), "running", false, 9000)
            compare(notice(), "Read the device\n  Succeed")
            compare(status(0), "Succeed")
            for (s = 1; s <= 4; ++s) {
                var f = win["g4chCoordScence" + s].split(",")
                for (k = 1; k <= 4; ++k) {
                    var w = Number(f[4 * (k - 1) + 2])
                    verify(k === s ? Math.abs(w - A) < 1 : w < 1,
                           "scene " + s + ", window " + k + " width " + w)
                }
            }
            compare(win.gScenceFlag, 4)
            verify(obj("ch4Rect").visible && !obj("ch3Rect").visible, "scene 4 shown")
        }

        // Scene s of the device holds window s full screen (1920 x 1080).
        function fullScreenScenes(ip) {
            for (var s = 1; s <= 4; ++s) {
                var c = []
                for (var k = 1; k <= 4; ++k)
                    c = c.concat(k === s ? [0, 0, 1918, 1078] : [0, 0, 0, 0])
                rig.setReadBack(ip, s, c, 3)
            }
        }

        // The window that each scene's layout string holds full screen,
        // "-" where it holds none full screen (as before a Read).
        function fullWindows() {
            var A = obj("displayRect").width - 8, out = []
            for (var s = 1; s <= 4; ++s) {
                var f = win["g4chCoordScence" + s].split(","), full = "-"
                for (var k = 1; k <= 4; ++k)
                    if (Math.abs(Number(f[4 * (k - 1) + 2]) - A) < 1)
                        full = k
                out.push(full)
            }
            return out
        }

        // Each scene holds its own window, or is as it was before the Read.
        function verifyOwnOrUntouched(before, what) {
            var now = fullWindows()
            for (var s = 1; s <= 4; ++s) {
                var str = win["g4chCoordScence" + s]
                verify(now[s - 1] === s || str === before[s - 1],
                       what + ": scene " + s + " holds window " + now[s - 1] + " (" + now.join(" ") + ")")
            }
            return now
        }

        function sceneStrings() {
            var out = []
            for (var s = 1; s <= 4; ++s)
                out.push(win["g4chCoordScence" + s])
            return out
        }

        // A device that works through its requests one at a time, scene s
        // holding window s: Read, pressed as the operator does, gives each
        // scene its own window or fails; it never says "Succeed" over
        // another scene's layout.
        function test_readQueuedDevice_data() {
            return [
                { tag: "450 ms a request", mode: "queue 450", readsAll: true },
                { tag: "700 ms a request", mode: "queue 700", readsAll: false }
            ]
        }

        function test_readQueuedDevice(data) {
            fullScreenScenes("127.0.0.3")
            rig.setMode("127.0.0.3", data.mode)
            select([0])
            var before = sceneStrings()
            var start = rig.nowMs()
            mouseClick(obj("readBackBtn"))
            tryCompare(obj("manyDevTimer"), "running", false, 9000)
            var took = Math.round(rig.nowMs() - start)
            var text = notice()
            console.log("Read, " + data.tag + ": \"" + text.replace("\n  ", " ") + "\" after " + took
                        + " ms, scenes 1 to 4 hold windows " + fullWindows().join(" "))
            var got = verifyOwnOrUntouched(before, data.tag)
            if (text === "Read the device\n  Succeed") {
                compare(got, [1, 2, 3, 4])
                compare(status(0), "Succeed")
            } else {
                compare(text, "Read the device\n  Failed")
                compare(status(0), "Failed")
            }
            if (data.readsAll)
                compare(text, "Read the device\n  Succeed")
            // The device's backlog is answered before the next test.
            wait(2500)
        }

        // A device answers every request 250 ms late, and one read-back
        // request, scene 2's, 1150 ms late: the Read fails at scene 2. Read
        // pressed again as soon as the failure shows takes none of scene 2's
        // late answers for its scene 1, and reads all four scenes.
        function test_readAgainAfterLateAnswer() {
            fullScreenScenes("127.0.0.3")
            rig.setMode("127.0.0.3", "late 250")
            rig.setLateReadBack("127.0.0.3", 2, 1150)
            select([0])
            var timer = obj("manyDevTimer"), button = obj("readBackBtn")
            var before = sceneStrings()
            var failedAt = -1, againAt = -1, failedText = ""
            var again = function () {
                failedText = notice()
                againAt = rig.nowMs()
                mouseClick(button)
            }
            var onStop = function () {
                if (timer.running || failedAt >= 0)
                    return
                failedAt = rig.nowMs()
                Qt.callLater(again)
            }
            timer.runningChanged.connect(onStop)
            mouseClick(button)
            tryVerify(function () { return againAt >= 0 }, 9000, "Read pressed again")
            timer.runningChanged.disconnect(onStop)
            compare(failedText, "Read the device\n  Failed")
            verifyOwnOrUntouched(before, "first Read")
            tryCompare(timer, "running", false, 9000)
            var got = fullWindows()
            // When the device's read-back requests came, from the failure on.
            var frames = rig.frames("127.0.0.3"), times = rig.frameTimes("127.0.0.3"), asks = []
            for (var i = 0; i < frames.length; ++i)
                if (rig.commandOf(frames[i]).substr(0, 2) === "a6")
                    asks.push(rig.commandOf(frames[i]).substr(2, 2) + "@" + Math.round(times[i] - failedAt))
            console.log("Read again " + Math.round(againAt - failedAt) + " ms after the failure: \""
                        + notice().replace("\n  ", " ") + "\", scenes 1 to 4 hold windows " + got.join(" ")
                        + "; requests (scene@ms from the failure) " + asks.join(" "))
            compare(notice(), "Read the device\n  Succeed")
            compare(got, [1, 2, 3, 4])
            compare(status(0), "Succeed")
        }

        // A scene read and set again unchanged reaches the device as it was
        // read, exactly at the resolution read and within 2 px at the other,
        // and a second and third cycle change nothing.
        function test_readThenSetUnchanged_data() {
            return [
                { tag: "1280 x 720", code: 0,
                  corners: [0, 0, 1278, 718,  640, 0, 1278, 358,  0, 360, 638, 718,  100, 50, 740, 410] },
                { tag: "1920 x 1080", code: 3,
                  corners: [0, 0, 1918, 1078,  960, 0, 1918, 538,  0, 540, 958, 1078,  150, 76, 1110, 616] }
            ]
        }

        function test_readThenSetUnchanged(data) {
            select([0])
            var read = data.code === 0 ? 0 : 1
            var factor = read === 0 ? 1920 / 1280 : 1280 / 1920
            var held = data.corners, figures = []
            for (var cycle = 1; cycle <= 3; ++cycle) {
                // The device answers with what it was last sent.
                for (var s = 1; s <= 4; ++s)
                    rig.setReadBack("127.0.0.3", s, held, data.code)
                readAll()
                mouseClick(obj("sceneBtn1"))
                compare(win.gScenceFlag, 1)
                rig.clearFrames()
                press("previewBtn")
                waitIdle(3000)
                compare(notice(), "SCENE\n\tSucceed")
                var cmds = commands("127.0.0.3")
                compare(cmds.length, 1)
                held = storedCorners(cmds[0], read)
                compare(held, data.corners, "cycle " + cycle + ", at the resolution read")
                var other = storedCorners(cmds[0], 1 - read)
                for (var i = 0; i < 16; ++i)
                    verify(Math.abs(other[i] - data.corners[i] * factor) <= 2,
                           "cycle " + cycle + ", other resolution, value " + i + ": " + other[i]
                           + " for " + data.corners[i] * factor)
                if (cycle !== 2)
                    figures.push("cycle " + cycle + ": window 1 " + held.slice(0, 4).join(",")
                                 + ", other resolution " + other.slice(0, 4).join(","))
            }
            console.log("read then set, " + data.tag + ": " + figures.join("; "))
        }

        // S4 is current and shows window 4 alone. A Read that stops early
        // leaves S4 lit over scene 4's own layout, also after it had shown a
        // layout it read, and the next Set stores scene 4 as it was.
        function test_readStopsEarly_data() {
            var nine = []
            for (var i = 0; i < 9; ++i)
                nine.push(0, 0, 640, 360)
            return [
                { tag: "no answer", mode: "silent" },
                { tag: "scene 1 read, scene 2 unusable", mode: "ack", scene2: nine }
            ]
        }

        function test_readStopsEarly(data) {
            select([0])
            mouseClick(obj("sceneBtn4"))
            mouseClick(obj("key3"))
            verify(obj("ch4Rect").visible && !obj("ch1Rect").visible, "window 4 alone")
            press("previewBtn")
            waitIdle(3000)
            compare(notice(), "SCENE\n\tSucceed")
            var scene4 = win.g4chCoordScence4
            compare(scene4, windowString(4))
            // Scene 1 holds window 1 alone.
            rig.setReadBack("127.0.0.3", 1, [0, 0, 1918, 1078, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 3)
            if (data.scene2)
                rig.setReadBack("127.0.0.3", 2, data.scene2, 0)
            rig.setMode("127.0.0.3", data.mode)
            press("readBackBtn")
            tryCompare(obj("manyDevTimer"), "running", false, 5000)
            compare(notice(), "Read the device\n  Failed")
            compare(status(0), "Failed")
            compare(win.gScenceFlag, 4, "the scene lit")
            compare(windowString(4), scene4, "the preview")
            verify(obj("ch4Rect").visible && !obj("ch1Rect").visible, "window 4 alone")

            rig.setMode("127.0.0.3", "ack")
            rig.clearFrames()
            press("previewBtn")
            waitIdle(3000)
            var d = obj("displayRect")
            compare(commands("127.0.0.3"), [rig.sceneCommand(4, d.width, d.height, scene4, 4)])
        }

        function test_version_data() {
            return [
                { tag: "answered", mode: "ack", reply: "<b>V3.1</b>", line: "<b>V3.1</b>", status: "Succeed" },
                { tag: "no answer", mode: "silent", reply: "V3.1", line: "Unable to read version number",
                  status: "Failed" },
                // Stray bytes before the text: no version, not a line of them.
                { tag: "stray bytes", mode: "ack", reply: "U\u0010V3.1", line: "Unable to read version number",
                  status: "Failed" }
            ]
        }

        function test_version(data) {
            rig.setMode("127.0.0.3", data.mode)
            rig.setVersion("127.0.0.3", data.reply)
            select([0])
            var help = obj("helpInfo")
            help.visible = true
            obj("readVersionBtn").clicked()
            compare(status(0), "Processing")
            compare(win.gSettingFlag, 0)
            compare(obj("busy").running, false)
            tryCompare(help, "tipsVisible", true, 5000)
            compare(help.tipsTxt, data.line)
            // A device's text is never read as markup.
            var line = null
            for (var i = 0; i < help.children.length; ++i)
                if (help.children[i].text === data.line)
                    line = help.children[i]
            verify(line !== null)
            compare(line.textFormat, Text.PlainText)
            compare(status(0), data.status)
            compare(commands("127.0.0.3"), [rig.versionCommand()])
        }

        // ---- many rows -----------------------------------------------------------

        // Forty-five devices: more than two groups of the rows commanded per
        // turn of the event loop.
        property bool manyStarted: false
        function manyIp(i) { return "127.0.0." + (10 + i) }

        function test_manyRows_data() {
            return [
                { tag: "set", act: "set", frames: 1, text: "SCENE\n\tSucceed" },
                { tag: "resolution", act: "reso", frames: 1, status: "Disposing",
                  text: "Set Resolution\n\tSucceed" },
                { tag: "border", act: "border", frames: 1, text: "Show Border\n  Succeed" },
                { tag: "switching", act: "play", frames: 1, text: "Auto Switch\n\tSucceed" },
                { tag: "interval", act: "interval", frames: 1, text: "Set Interval \n\tSucceed" },
                { tag: "batch set", act: "batch", frames: 4, text: "Volume Set\n\tSucceed" }
            ]
        }

        function test_manyRows(data) {
            var count = 45, db = obj("sqlite"), model = obj("ipListModel")
            for (var i = 0; i < count; ++i) {
                if (!manyStarted)
                    verify(rig.startDevice(manyIp(i)))
                rig.setMode(manyIp(i), "ack")
                var name = "M" + i
                if (db.searchDb("name", name) !== name)
                    verify(db.insertDb(name, manyIp(i), "0b00000000" + (16 + i).toString(16), "8234", "", "", ""))
            }
            manyStarted = true
            model.clear()
            var rows = []
            for (i = 0; i < count; ++i) {
                model.append({ name: "M" + i, ip: manyIp(i), status: "Standby" })
                rows.push(i)
            }
            tryCompare(obj("deviceTable"), "rowCount", count)
            rig.clearFrames()
            select(rows)

            var first = data.status || "Processing"
            if (data.act === "set") {
                press("previewBtn")
            } else if (data.act === "reso") {
                press("resoBtn")
            } else if (data.act === "border") {
                obj("switchBorder").checked = true
            } else if (data.act === "play") {
                press("playBtn")
            } else if (data.act === "interval") {
                obj("playCheckBox").checked = true
                press("playBtn")
            } else {
                batchSet()
                // The first scene goes at the run's first step.
                tryCompare(model.get(0), "status", "Processing", 1000)
            }
            if (data.act !== "batch") {
                // The press returns after the first group; the window takes
                // a turn before the next.
                compare(status(0), first)
                compare(status(count - 1), "Standby")
            }
            tryVerify(function () { return status(count - 1) !== "Standby" }, 1000, "last row reached")
            waitIdle(10000)
            compare(notice(), data.text)
            for (i = 0; i < count; ++i) {
                compare(status(i), "Succeed", "row " + i)
                compare(rig.frames(manyIp(i)).length, data.frames, "frames of row " + i)
            }
        }

        // ---- two hundred rows ----------------------------------------------------

        // Row 0 is the device at 127.0.0.3, which echoes its configuration at
        // once; rows 1 to 199 stand for devices that never answer.
        property bool bigStored: false
        function bigRow(i) {
            if (i === 0)
                return { name: "B0", ip: "127.0.0.3", mac: "02007f000003" }
            var hex = (i < 16 ? "0" : "") + i.toString(16)
            return { name: "B" + i, ip: "127.0.0." + (55 + i), mac: "0c00000000" + hex }
        }

        function selectBig() {
            var db = obj("sqlite"), model = obj("ipListModel"), rows = []
            model.clear()
            for (var i = 0; i < 200; ++i) {
                var d = bigRow(i)
                if (!bigStored)
                    verify(db.insertDb(d.name, d.ip, d.mac, "8234", "", "", ""))
                model.append({ name: d.name, ip: d.ip, status: "Standby" })
                rows.push(i)
            }
            bigStored = true
            tryCompare(obj("deviceTable"), "rowCount", 200)
            select(rows)
            rig.clearFrames()
        }

        // However late the later groups of rows come, only the first row's
        // configuration goes out, once per press or batch step.
        function test_oneConfigurationPerPress_data() {
            return [
                { tag: "set", act: "set", presses: 1 },
                { tag: "batch set", act: "batch", presses: 5 }
            ]
        }

        function test_oneConfigurationPerPress(data) {
            selectBig()
            verify(rig.loadAllCores(60) > 0)
            if (data.act === "set")
                press("previewBtn")
            else
                batchSet()
            tryVerify(function () { return status(199) !== "Standby" }, 10000, "last row reached")
            waitIdle(20000)
            rig.endLoad()
            // Every broadcast at the configuration port is row 0's, at most
            // three a configuration.
            var cfg = rig.configFrames("127.0.0.3")
            console.log(data.tag + ": " + cfg.length + " configuration broadcasts over "
                        + data.presses + " pass(es) of 200 rows, every core busy")
            verify(cfg.length >= 1)
            verify(cfg.length <= 3 * data.presses, cfg.length + " broadcasts")
            for (var i = 0; i < cfg.length; ++i)
                compare(cfg[i].substr(0, 12), bigRow(0).mac)
        }

        // A link failure right after the first group of rows went out: none of
        // the groups still queued is commanded.
        function test_stopDropsQueuedRows_data() {
            return [
                { tag: "set", act: "set" },
                { tag: "batch set", act: "batch" }
            ]
        }

        function test_stopDropsQueuedRows(data) {
            selectBig()
            var timer = obj("manyDevTimer")
            var dialogShown = false
            // 203.0.113.7 belongs to no interface of this namespace.
            function failLink() {
                obj("timerCtrl").updateIpTriggered("203.0.113.7,")
                dialogShown = Find.shown(win, "tipsDialog")
            }
            if (data.act === "set") {
                press("previewBtn")
                compare(status(19), "Processing")
                compare(status(20), "Standby")
                failLink()
            } else {
                // Right after the flow's own handler of the first step.
                timer.triggered.connect(failLink)
                batchSet()
                tryCompare(timer, "running", false, 2000)
                timer.triggered.disconnect(failLink)
                compare(status(19), "Processing")
                compare(win.gIdle, true)
                compare(obj("busy").running, false)
            }
            verify(dialogShown, "the link failure was reported at once")
            compare(obj("tipsDialog").title, "Quit")
            // Past the time the queued groups would have taken.
            wait(1000)
            for (var i = 20; i < 200; ++i)
                compare(status(i), "Standby", "row " + i)
        }
    }
}
