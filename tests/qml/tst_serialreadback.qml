import QtQuick 2.4
import QtTest 1.2
import quor.test 1.0
import "find.js" as Find

// "Read" on the serial tab of the real window, pressed again after a Read
// that failed, against a device at the far end of a pseudo-terminal whose
// answers of the failed Read are still coming. Scene s of the device holds
// window s full screen.
Item {
    id: top
    width: 1024
    height: 768

    DeviceRig { id: rig }

    TestCase {
        name: "SerialReadBack"
        when: windowShown

        property var win: null
        property double failedAt: 0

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
            rig.setSerialLateReadBack(0, 0)
            rig.setSerialInTurn(false)
            for (var s = 1; s <= 4; ++s)
                rig.setSerialReadBack(s, fullScreen(s), 3)
            rig.clearSerialFrames()
            obj("serialPort").readBackFail.connect(noteFailure)
        }

        function cleanup() {
            obj("serialPort").readBackFail.disconnect(noteFailure)
            obj("manyDevTimer").stop()
            Find.close(win, "tipsDialog")
            win.destroy()
            win = null
            // Answers still due reach no window.
            wait(1500)
            rig.clearSerialFrames()
        }

        function noteFailure() { failedAt = Date.now() }

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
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

        // Output corners of window s alone, full screen at 1920 x 1080.
        function fullScreen(s) {
            var c = []
            for (var k = 1; k <= 4; ++k)
                c = c.concat(k === s ? [0, 0, 1918, 1078] : [0, 0, 0, 0])
            return c
        }

        // The window (1 to 4) that a scene layout string shows full screen,
        // 0 when not exactly one.
        function fullWindow(coord) {
            var f = coord.split(","), d = obj("displayRect"), found = 0
            for (var k = 0; k < 4; ++k) {
                if (Number(f[4 * k + 2]) > d.width / 2 && Number(f[4 * k + 3]) > d.height / 2) {
                    if (found)
                        return 0
                    found = k + 1
                }
            }
            return found
        }

        function scenesHeld() {
            var held = []
            for (var s = 1; s <= 4; ++s)
                held.push(fullWindow(win["g4chCoordScence" + s]))
            return held
        }

        // The window (1 to 4) that a store-scene command text for
        // 1920 x 1080 gives the whole output, 0 when not exactly one.
        function storedFullWindow(cmd) {
            var found = 0
            for (var k = 0; k < 4; ++k) {
                var item = cmd.substr(2 + 18 * (4 + k) + 2, 16)
                var w = parseInt(item.substr(8, 4), 16) - parseInt(item.substr(0, 4), 16)
                var h = parseInt(item.substr(12, 4), 16) - parseInt(item.substr(4, 4), 16)
                if (w > 1900 && h > 1060) {
                    if (found)
                        return 0
                    found = k + 1
                }
            }
            return found
        }

        function pressRead() {
            var btn = obj("readBackBtn")
            tryCompare(btn, "enabled", true, 3000)
            mouseClick(btn)
            verify(obj("manyDevTimer").running, "Read started")
        }

        // Presses Read once the last failure is ms old.
        function pressReadAfterFailure(ms) {
            wait(Math.max(0, ms - (Date.now() - failedAt)))
            pressRead()
        }

        function readEnded() {
            tryCompare(obj("manyDevTimer"), "running", false, 9000)
            return notice()
        }

        function failedText(text) {
            return text === "Read device\n  Failed" || text === "Read the device\n  Failed"
        }

        // The scene 2 answer of the first Read comes 1150 ms late, the
        // others 300 ms. The first Read fails at scene 2. Read pressed again
        // after press ms asks for scene 1 while that answer is still coming,
        // so that its reply cannot be told from the late one, and fails; or
        // after it came, and reads every scene. A Read after the failed one
        // reads every scene too, and S1 + Set stores scene 1's own layout.
        function test_lateAnswerThenReadAgain_data() {
            return [
                { tag: "read again 0.3 s after the failure", press: 300, succeeds: false },
                { tag: "read again 0.5 s after the failure", press: 500, succeeds: false },
                { tag: "read again 3.2 s after the failure", press: 3200, succeeds: true }
            ]
        }

        function test_lateAnswerThenReadAgain(data) {
            rig.setSerialAnswerDelay(300)
            rig.setSerialLateReadBack(2, 1150)
            mouseClick(obj("spBtn"))
            compare(obj("spBtn").text, "Close")
            pressRead()
            var first = readEnded()
            compare(first, "Read device\n  Failed")
            pressReadAfterFailure(data.press)
            var second = readEnded()
            var held = scenesHeld()
            // Where the late answer came: ms into the second Read's scene 1 request.
            var log = rig.serialReadBackLog(), asked = [], lateAt = -1
            for (var i = 0; i < log.length; ++i) {
                var m = log[i].split(" ")
                if (m[0] === "asked")
                    asked.push(Number(m[3]))
                else if (m[1] === "2" && lateAt < 0)
                    lateAt = Number(m[3])
            }
            var third = ""
            if (failedText(second)) {
                pressReadAfterFailure(300)
                third = readEnded()
            }
            var last = scenesHeld()

            // S1 and Set: what goes into the device's scene 1.
            mouseClick(obj("sceneBtn1"))
            compare(win.gScenceFlag, 1)
            rig.clearSerialFrames()
            mouseClick(obj("previewBtn"))
            tryCompare(win, "gSettingFlag", 0, 3000)
            var cmds = commands()
            compare(cmds.length, 1)
            var stored = storedFullWindow(cmds[0])

            console.log(data.tag + ": second Read \"" + second.replace(/\s+/g, " ") + "\", scenes hold windows "
                        + held.join(",") + (third ? ", third Read \"" + third.replace(/\s+/g, " ") + "\"" : "")
                        + ", then S1 + Set stores window " + stored + " full screen; the late answer came "
                        + (lateAt - asked[2]) + " ms into the second Read's scene 1 request")
            // Never a wrong scene behind Succeed.
            if (second === "Read the device\n  Succeed")
                compare(held, [1, 2, 3, 4])
            else
                verify(failedText(second), second)
            compare(second === "Read the device\n  Succeed", data.succeeds)
            if (third)
                compare(third, "Read the device\n  Succeed")
            compare(last, [1, 2, 3, 4])
            compare(stored, 1)
        }

        // A device that works through its requests one at a time, each
        // longer than the link's wait: each Read fails at scene 1. Pressed
        // again 0.3 s after each failure, while the old answers still come,
        // no Read says Succeed; once the device is prompt again, the next
        // Read reads every scene as its own.
        function test_oneRequestAtATime_data() {
            return [
                { tag: "700 ms each", each: 700 },
                { tag: "450 ms each", each: 450 }
            ]
        }

        function test_oneRequestAtATime(data) {
            rig.setSerialInTurn(true)
            rig.setSerialAnswerDelay(data.each)
            mouseClick(obj("spBtn"))
            compare(obj("spBtn").text, "Close")
            var before = scenesHeld()
            var texts = []
            for (var r = 0; r < 2; ++r) {
                if (r === 0)
                    pressRead()
                else
                    pressReadAfterFailure(300)
                texts.push(readEnded())
                verify(failedText(texts[r]), texts[r])
                compare(scenesHeld(), before)
            }
            rig.setSerialAnswerDelay(30)
            pressReadAfterFailure(300)
            texts.push(readEnded())
            var held = scenesHeld()
            console.log(data.tag + ": Reads \"" + texts.join("\", \"").replace(/\s+/g, " ")
                        + "\", scenes then hold windows " + held.join(","))
            compare(texts[2], "Read the device\n  Succeed")
            compare(held, [1, 2, 3, 4])
        }
    }
}
