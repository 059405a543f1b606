import QtQuick 2.4
import QtTest 1.2
import user.SpControl 1.0
import "find.js" as Find

// The serial side of the link choice. The run provides a pseudo-terminal
// pair whose program end is named ttyQmlLink0.
Item {
    id: top
    width: 1024
    height: 768

    // A second user of the same port: it can open the port only while the
    // window does not hold it.
    SpControl { id: probe }

    TestCase {
        name: "SerialLink"
        when: windowShown

        property var win: null

        function obj(name) {
            var o = Find.object(win, name)
            verify(o !== null, "no object " + name)
            return o
        }

        function init() {
            var c = Qt.createComponent("qrc:///main.qml")
            compare(c.status, Component.Ready, c.errorString())
            win = c.createObject(top)
            verify(win !== null)
            obj("linkTab").currentIndex = 1
            waitForRendering(win)
        }

        function cleanup() {
            Find.close(win, "tipsDialog")
            obj("serialPort").closeSerialPort()
            win.destroy()
            win = null
            wait(0)
        }

        function portFree() {
            var free = probe.openSerialPort("ttyQmlLink0")
            probe.closeSerialPort()
            return free
        }

        function openPort() {
            obj("timerCtrl").updateSpTriggered("ttyQmlLink0,")
            compare(obj("spCom").currentText, "ttyQmlLink0  115200Baud")
            verify(portFree())
            mouseClick(obj("spBtn"))
            compare(obj("spBtn").text, "Close")
            verify(!obj("spCom").enabled)
            verify(!portFree())
        }

        function test_portEntries() {
            obj("timerCtrl").updateSpTriggered("ttyS0,,ttyUSB1,")
            var items = obj("spItems")
            compare(items.count, 2)
            compare(items.get(0).text, "ttyS0  115200Baud")
            compare(items.get(1).text, "ttyUSB1  115200Baud")
            compare(obj("spCom").currentIndex, 0)
        }

        function test_closeButton() {
            openPort()
            mouseClick(obj("spBtn"))
            compare(obj("spBtn").text, "Open")
            verify(obj("spCom").enabled)
            verify(portFree())
        }

        function test_networkTabClosesThePort() {
            openPort()
            // A rebuilt list leaves the open port open.
            obj("timerCtrl").updateSpTriggered("ttyQmlLink0,ttyS0,")
            compare(obj("spBtn").text, "Close")
            verify(!portFree())

            obj("linkTab").currentIndex = 0
            compare(obj("spBtn").text, "Open")
            verify(obj("spCom").enabled)
            verify(obj("searchBtn").enabled)
            verify(obj("deviceTable").enabled)
            verify(portFree())
        }

        function test_openFailure_data() {
            return [
                { tag: "no port listed", list: "", entry: "[No serial port]" },
                { tag: "port gone", list: "ttyQmlGone0,", entry: "ttyQmlGone0  115200Baud" }
            ]
        }

        function test_openFailure(data) {
            if (data.list !== "") {
                obj("timerCtrl").updateSpTriggered(data.list)
            } else {
                var items = obj("spItems")
                items.clear()
                items.append({ text: "[No serial port]" })
                obj("spCom").currentIndex = 0
            }
            compare(obj("spCom").currentText, data.entry)
            win.gSettingFlag = 1
            mouseClick(obj("spBtn"))
            var dialog = obj("tipsDialog")
            compare(dialog.visible, true)
            compare(dialog.title, "Error")
            compare(dialog.informativeText, data.entry
                    + "Open failure!\n please check if the serial port exists or is occupied")
            compare(win.gSettingFlag, 0)
            compare(obj("spBtn").text, "Open")
            verify(obj("spCom").enabled)
        }
    }
}
