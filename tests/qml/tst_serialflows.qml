import QtQuick 2.4
import QtTest 1.2
import quor.test 1.0
import "find.js" as Find

// The command flows of the real window on the serial tab, against a device
// at the far end of a pseudo-terminal.
Item {
    id: top
    width: 1024
    height: 768

    DeviceRig { id: rig }

    TestCase {
        name: "SerialFlows"
        when: windowShown

        property var win: null

        function initTestCase() {
            verify(rig.startSerial())
        }

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            var ports = obj("spItems")
            ports.clear()
            ports.append({ text: rig.serialName() + "  115200Baud" })
            obj("spCom").currentIndex = 0
            obj("linkTab").currentIndex = 1
            rig.setSerialMode("ack")
            rig.setSerialAnswerDelay(30)
            rig.clearSerialFrames()
        }

        // "Batch Set", then "Yes" of its question.
        function batchSet() {
            obj("setAllBtn").clicked()
            obj("setAllDialog").start()
        }

        function cleanup() {
            obj("manyDevTimer").stop()
            Find.close(win, "tipsDialog")
            win.destroy()
            win = null
            wait(50)
            rig.clearSerialFrames()
        }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function openPort() {
            obj("spBtn").clicked()
            compare(obj("spBtn").text, "Close")
        }

        function notice() {
            var n = obj("tipsRect")
            for (var i = 0; i < n.children.length; ++i)
                if (n.children[i].textFormat !== undefined)
                    return n.children[i].text
            return null
        }

        function commands() {
            var list = rig.serialFrames(), out = []
            for (var i = 0; i < list.length; ++i)
                out.push(rig.commandOf(list[i]))
            return out
        }

        function windowString() {
            var f = []
            for (var k = 1; k <= 4; ++k) {
                var c = obj("ch" + k + "Rect")
                f.push(c.x, c.y, c.width, c.height)
            }
            var d = obj("displayRect")
            return f.concat([3 - obj("resolutionCom").currentIndex, d.width, d.height]).join(",")
        }

        function test_commands_data() {
            return [
                { tag: "scene", act: "set", cmd: "scene", text: "Set Scene\n\tSucceed" },
                { tag: "scene, no answer", act: "set", mode: "silent", cmd: "scene",
                  text: "Set SCENE\n\tFailed" },
                { tag: "border on", act: "border", cmd: "ab", text: "Show Border\n  Succeed" },
                { tag: "border on, rejected", act: "border", mode: "reject", cmd: "ab",
                  text: "Show Border\n  Failed" },
                { tag: "resolution", act: "reso", cmd: "a701", text: "Set Resolution\n\tSucceed" },
                { tag: "auto switch", act: "play", cmd: "a8", text: "Auto Switch\n\tSucceed" },
                { tag: "interval", act: "interval", cmd: "a90c", text: "Set Interval \n\tSucceed" }
            ]
        }

        function test_commands(data) {
            openPort()
            rig.setSerialMode(data.mode || "ack")
            win.gScenceFlag = 3
            var expected = windowString()
            if (data.act === "set") {
                obj("previewBtn").clicked()
            } else if (data.act === "border") {
                obj("switchBorder").checked = true
            } else if (data.act === "reso") {
                obj("resolutionCom").currentIndex = 2
                obj("resoBtn").clicked()
            } else if (data.act === "play") {
                obj("playBtn").clicked()
            } else {
                obj("playCheckBox").checked = true
                obj("playTimeEdit").text = "12"
                obj("playBtn").clicked()
            }
            compare(win.gSettingFlag, 1)
            compare(obj("busy").running, true)
            tryCompare(win, "gSettingFlag", 0, 1500)
            compare(notice(), data.text)
            var cmd = data.cmd === "scene"
                    ? rig.sceneCommand(4, obj("displayRect").width, obj("displayRect").height, expected, 3)
                    : data.cmd
            compare(commands(), [cmd])
            if (data.act === "set")
                compare(win.g4chCoordScence3, expected)
        }

        function test_portClosed_data() {
            return [
                { tag: "set", act: "set", msg: "Please open the serial port." },
                { tag: "resolution", act: "reso", msg: "Please open the serial port." },
                { tag: "border", act: "border", msg: "Please open the serial port" },
                { tag: "switching", act: "play", msg: "Please open the serial port." },
                { tag: "batch set", act: "batch", msg: "Please open the serial port." },
                { tag: "read", act: "read", msg: "Please open the serial port" }
            ]
        }

        function test_portClosed(data) {
            compare(obj("spBtn").text, "Open")
            if (data.act === "set")
                obj("previewBtn").clicked()
            else if (data.act === "reso")
                obj("resoBtn").clicked()
            else if (data.act === "border")
                obj("switchBorder").checked = true
            else if (data.act === "play")
                obj("playBtn").clicked()
            else if (data.act === "batch")
                batchSet()
            else
                obj("readBackBtn").clicked()
            var dialog = obj("tipsDialog")
            compare(dialog.visible, true)
            compare(dialog.title, "Hint")
            compare(dialog.informativeText, data.msg)
            compare(win.gSettingFlag, 0)
            compare(obj("manyDevTimer").running, false)
            compare(obj("playText").text, "Auto Switch")
            wait(100)
            compare(rig.serialFrames().length, 0)
        }

        function test_portGone_data() {
            return [
                { tag: "idle" },
                { tag: "scene set waiting", waiting: true }
            ]
        }

        // The device's line ends while the port is open: the window shows the
        // port closed, as after a failed open, and opens the next line.
        function test_portGone(data) {
            openPort()
            if (data.waiting) {
                rig.setSerialMode("silent")
                obj("previewBtn").clicked()
                compare(win.gSettingFlag, 1)
                tryVerify(function () { return rig.serialFrames().length === 1 }, 3000)
            }
            // The entry shown when the window is told: the window's own port
            // list may be rebuilt meanwhile, making its first entry current.
            var shown = null
            var told = function () { shown = obj("spCom").currentText }
            obj("serialPort").openSpFailed.connect(told)
            rig.endSerialLink()
            // The device comes back on a new line; later tests use it too.
            verify(rig.startSerial())

            tryCompare(obj("spBtn"), "text", "Open", 1000)
            verify(obj("spCom").enabled)
            var dialog = obj("tipsDialog")
            compare(dialog.visible, true)
            compare(dialog.title, "Error")
            obj("serialPort").openSpFailed.disconnect(told)
            verify(shown !== null)
            compare(dialog.informativeText,
                    shown + "Open failure!\n please check if the serial port exists or is occupied")
            compare(win.gSettingFlag, 0)
            if (data.waiting)
                tryVerify(function () { return notice() === "Set SCENE\n\tFailed" }, 1500)
            Find.close(win, "tipsDialog")

            var ports = obj("spItems")
            ports.clear()
            ports.append({ text: rig.serialName() + "  115200Baud" })
            obj("spCom").currentIndex = 0
            rig.setSerialMode("ack")
            openPort()
            obj("resolutionCom").currentIndex = 2
            obj("resoBtn").clicked()
            tryCompare(win, "gSettingFlag", 0, 1500)
            compare(notice(), "Set Resolution\n\tSucceed")
            compare(commands(), ["a701"])
        }

        // Batch set, the timer fired by the test and each reply awaited.
        function test_batchSet_data() {
            return [
                { tag: "all acknowledged", modes: ["ack", "ack", "ack", "ack"],
                  text: "Volume Set\n\tSucceed" },
                { tag: "no answer", modes: ["silent", "silent", "silent", "silent"],
                  text: "Batch Setting \n failed" },
                { tag: "first missed", modes: ["silent", "ack", "ack", "ack"],
                  text: "Batch Setting \n failed" }
            ]
        }

        function test_batchSet(data) {
            openPort()
            var timer = obj("manyDevTimer")
            batchSet()
            verify(timer.running)
            for (var s = 1; s <= 4; ++s) {
                rig.setSerialMode(data.modes[s - 1])
                timer.triggered()
                if (timer.running)
                    timer.interval = 1000000
                tryVerify(function () { return rig.serialFrames().length === s }, 3000)
                if (s < 4)
                    tryCompare(win, "gSetCnt", s, 3000)
            }
            tryCompare(timer, "running", false, 3000)
            compare(timer.flag, 4)
            compare(notice(), data.text)
            var cmds = commands()
            for (s = 1; s <= 4; ++s)
                compare(cmds[s - 1], rig.sceneCommand(4, obj("displayRect").width, obj("displayRect").height,
                                                      win["g4chCoordScence" + s], s))
        }

        // Output corners of four windows: the right half at the top, then
        // three more; the device keeps them for 1280 x 720 (code 0).
        property var corners: [0, 0, 640, 360,   640, 0, 1280, 360,
                               0, 360, 640, 720, 640, 360, 1280, 720]

        function test_readBack() {
            for (var s = 1; s <= 4; ++s)
                rig.setSerialReadBack(s, corners, s === 4 ? 3 : 0)
            openPort()
            var timer = obj("manyDevTimer")
            obj("readBackBtn").clicked()
            verify(timer.running)
            for (s = 1; s <= 4; ++s) {
                timer.triggered()
                if (timer.running)
                    timer.interval = 1000000
                if (s < 4)
                    tryCompare(win, "gReadTimes", s, 3000)
                if (s === 1) {
                    // Code 0 on the 674 x 404 preview: x 640 comes back
                    // within a preview pixel of 640 * 666 / 1280 + 4 = 337.
                    compare(obj("resolutionCom").currentIndex, 3)
                    var f = win.g4chCoordScence1.split(",")
                    compare(f.length, 19)
                    var window2 = [337, 4, 333, 198]
                    for (var i = 0; i < 4; ++i)
                        verify(Math.abs(Number(f[4 + i]) - window2[i]) < 1, "field " + (4 + i) + ": " + f[4 + i])
                    compare(f.slice(16), ["0", "674", "404"])
                    verify(Math.abs(obj("ch2Rect").x - 337) < 1, "window 2 at " + obj("ch2Rect").x)
                    compare(obj("ch2Rect").visible, true)
                }
            }
            tryCompare(timer, "running", false, 3000)
            compare(win.gReadTimes, 0)
            compare(notice(), "Read the device\n  Succeed")
            compare(win.g4chCoordScence4.split(",")[16], "3")
            compare(obj("resolutionCom").currentIndex, 0)
            var cmds = commands()
            compare(cmds, [rig.readBackCommand(1), rig.readBackCommand(2), rig.readBackCommand(3),
                           rig.readBackCommand(4)])
        }

        function test_readBackFails_data() {
            var nine = []
            for (var i = 0; i < 9; ++i)
                nine.push(0, 0, 100, 100)
            return [
                { tag: "nine windows while four are chosen", corners: nine, code: 0,
                  text: "Read the device\n  Failed" },
                { tag: "code outside 0 to 3", corners: corners, code: 7,
                  text: "Read the device\n  Failed" },
                { tag: "no reply", corners: null, text: "Read device\n  Failed" }
            ]
        }

        function test_readBackFails(data) {
            if (data.corners)
                rig.setSerialReadBack(1, data.corners, data.code)
            else
                rig.setSerialMode("silent")
            openPort()
            var before = win.g4chCoordScence1
            var timer = obj("manyDevTimer")
            obj("readBackBtn").clicked()
            timer.triggered()
            timer.interval = 1000000
            tryCompare(timer, "running", false, 3000)
            compare(notice(), data.text)
            compare(win.gReadTimes, 0)
            compare(win.g4chCoordScence1, before)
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
            obj("readBackBtn").clicked()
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
            openPort()
            var read = data.code === 0 ? 0 : 1
            var factor = read === 0 ? 1920 / 1280 : 1280 / 1920
            var held = data.corners, figures = []
            for (var cycle = 1; cycle <= 3; ++cycle) {
                // The device answers with what it was last sent.
                for (var s = 1; s <= 4; ++s)
                    rig.setSerialReadBack(s, held, data.code)
                readAll()
                mouseClick(obj("sceneBtn1"))
                compare(win.gScenceFlag, 1)
                rig.clearSerialFrames()
                obj("previewBtn").clicked()
                tryCompare(win, "gSettingFlag", 0, 3000)
                compare(notice(), "Set Scene\n\tSucceed")
                var cmds = commands()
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
                { tag: "no answer", mode: "silent", text: "Read device\n  Failed" },
                { tag: "scene 1 read, scene 2 unusable", mode: "ack", scene2: nine,
                  text: "Read the device\n  Failed" }
            ]
        }

        function test_readStopsEarly(data) {
            openPort()
            mouseClick(obj("sceneBtn4"))
            mouseClick(obj("key3"))
            verify(obj("ch4Rect").visible && !obj("ch1Rect").visible, "window 4 alone")
            obj("previewBtn").clicked()
            tryCompare(win, "gSettingFlag", 0, 3000)
            compare(notice(), "Set Scene\n\tSucceed")
            var scene4 = win.g4chCoordScence4
            compare(scene4, windowString())
            // Scene 1 holds window 1 alone.
            rig.setSerialReadBack(1, [0, 0, 1918, 1078, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 3)
            if (data.scene2)
                rig.setSerialReadBack(2, data.scene2, 0)
            rig.setSerialMode(data.mode)
            obj("readBackBtn").clicked()
            tryCompare(obj("manyDevTimer"), "running", false, 5000)
            compare(notice(), data.text)
            compare(win.gScenceFlag, 4, "the scene lit")
            compare(windowString(), scene4, "the preview")
            verify(obj("ch4Rect").visible && !obj("ch1Rect").visible, "window 4 alone")

            rig.setSerialMode("ack")
            rig.clearSerialFrames()
            obj("previewBtn").clicked()
            tryCompare(win, "gSettingFlag", 0, 3000)
            var d = obj("displayRect")
            compare(commands(), [rig.sceneCommand(4, d.width, d.height, scene4, 4)])
        }

        function test_version_data() {
            return [
                { tag: "answered", open: true, reply: "<b>V2.07</b> build 5",
                  line: "<b>V2.07</b> build 5" },
                { tag: "port closed", open: false, reply: "", line: "Unable to read version number" },
                { tag: "stray bytes", open: true, reply: "U\u0010V2.07", line: "Unable to read version number" }
            ]
        }

        function test_version(data) {
            rig.setSerialVersion(data.reply)
            if (data.open)
                openPort()
            var help = obj("helpInfo")
            help.visible = true
            compare(obj("readVersionBtn").enabled, true)
            obj("readVersionBtn").clicked()
            // No busy indicator for a version request.
            compare(win.gSettingFlag, 0)
            tryCompare(help, "tipsVisible", true, 1500)
            compare(help.tipsTxt, data.line)
        }

        // The device answers 700 ms late: the Set (or the Read) has failed
        // when its answer comes, and "Read Version" pressed just after takes
        // that answer in. It is no version; the version's own text comes
        // after the request's wait.
        function test_lateAnswerIsNoVersion_data() {
            return [
                { tag: "after a failed Set", act: "set", text: "Set SCENE\n\tFailed" },
                { tag: "after a failed Read", act: "read", text: "Read device\n  Failed" }
            ]
        }

        function test_lateAnswerIsNoVersion(data) {
            rig.setSerialVersion("V1.0")
            rig.setSerialReadBack(1, [0, 0, 638, 358, 640, 0, 1278, 358,
                                      0, 360, 638, 718, 640, 360, 1278, 718], 0)
            rig.setSerialAnswerDelay(700)
            openPort()
            var help = obj("helpInfo")
            help.visible = true
            if (data.act === "set")
                obj("previewBtn").clicked()
            else
                obj("readBackBtn").clicked()
            tryVerify(function () { return notice() === data.text }, 1500)
            compare(rig.serialFrames().length, 0)
            wait(100)
            compare(obj("readVersionBtn").enabled, true)
            obj("readVersionBtn").clicked()
            tryCompare(help, "tipsVisible", true, 1500)
            var shown = help.tipsTxt
            // Every answer is out, the version's last: the window stays as it is.
            tryVerify(function () { return rig.serialFrames().length === 2 }, 1500)
            wait(50)
            compare(shown, "Unable to read version number")
            compare(help.tipsTxt, shown)
        }

        function test_versionOnlyWhileIdle() {
            openPort()
            rig.setSerialVersion("V1")
            obj("helpInfo").visible = true
            rig.setSerialMode("silent")
            obj("previewBtn").clicked()
            compare(win.gSettingFlag, 1)
            compare(obj("readVersionBtn").enabled, false)
            obj("helpInfo").readVersion()
            // The preview's command goes out; no version request follows it.
            tryVerify(function () { return commands().length >= 1 }, 3000)
            wait(100)
            compare(commands().length, 1)
            tryCompare(win, "gSettingFlag", 0, 1500)
            compare(obj("readVersionBtn").enabled, true)
        }
    }
}
