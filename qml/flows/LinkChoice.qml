import QtQuick 2.4
import QtQuick.Controls 1.4

// The link choice: the network adapter whose address the network link binds
// to, or the serial port that the serial link opens, on two tabs. The window
// places it and hands it the controllers and what the tab change switches.
GroupBox {
    id: linkGrp

    property var udpCtrl
    property var serialPort
    // The selected rows, for the network test of the adapter box.
    property var cmdFlow
    property var ipListModel
    // Usable on the network tab only.
    property var deviceTable
    property var searchBar
    readonly property alias tabs: linkTab

    // The tabs' controls live in the tabs' own scopes; their wrappers
    // hand them out by name.
    readonly property Item adapterBox: netTab.item ? netTab.item.adapterBox : null
    readonly property Item serialBox: spTab.item ? spTab.item.serialBox : null
    readonly property Item portButton: spTab.item ? spTab.item.portButton : null

    ListModel {
        id: ipItems
        objectName: "ipItems"
        ListElement { text: "[No Network Adapter]" }
    }
    ListModel {
        id: spItems
        objectName: "spItems"
        ListElement { text: "[No serial port]" }
    }

    // The host address of an adapter entry ("Adapter1:192.168.1.20"), or ""
    // for the placeholder.
    function addressOf(entry) {
        var colon = entry.indexOf(":")
        return colon < 0 ? "" : entry.substring(colon + 1)
    }

    function hostAddress() {
        return addressOf(adapterBox.currentText)
    }

    // Every host address the adapter choice lists, the chosen one among them.
    function hostAddresses() {
        var list = []
        for (var i = 0; i < ipItems.count; ++i) {
            var address = addressOf(ipItems.get(i).text)
            if (address !== "")
                list.push(address)
        }
        return list
    }

    function fillAdapters(hostIpList) {
        var items = hostIpList.split(",")
        ipItems.clear()
        for (var k = 0; k < items.length; ++k) {
            if (items[k] !== "")
                ipItems.append({ text: "Adapter" + (k + 1) + ":" + items[k] })
        }
        adapterBox.currentIndex = 0
    }

    function fillSerialPorts(comNames) {
        var names = comNames.split(",")
        spItems.clear()
        for (var k = 0; k < names.length; ++k) {
            if (names[k] !== "")
                spItems.append({ text: names[k] + "  115200Baud" })
        }
        serialBox.currentIndex = 0
    }

    // The port is closed without the operator's "Close": it could not be
    // opened, or it went away while open.
    function portClosed() {
        serialBox.enabled = true
        portButton.text = qsTr("Open")
    }

    TabView {
        id: linkTab
        objectName: "linkTab"
        anchors.fill: parent
        frameVisible: false
        // The keys stay with the preview and the fields.
        onActiveFocusChanged: {
            if (activeFocus)
                linkTab.focus = false
        }
        onCurrentIndexChanged: {
            if (currentIndex === 0) {
                deviceTable.enabled = true
                searchBar.searchBtnEn = true
                serialPort.closeSerialPort()
                serialBox.enabled = true
                portButton.text = qsTr("Open")
            } else {
                searchBar.searchBtnEn = false
                deviceTable.enabled = false
            }
        }
        Tab {
            id: netTab
            objectName: "netTab"
            title: qsTr("Network")
            active: true
            // A wrapper keeps the combo box at its own width: the tab
            // stretches its one item.
            Item {
                property alias adapterBox: ipCom
                ComboBox {
                    id: ipCom
                    objectName: "ipCom"
                    width: 225
                    model: ipItems
                    textRole: "text"
                    // The network link follows the current entry; the
                    // placeholder hands over "", which binds nothing.
                    onCurrentTextChanged: udpCtrl.initPort(linkGrp.addressOf(currentText))

                    // Every selected device shares the host's first
                    // three address fields.
                    function checkNetSeg() {
                        var colon = currentText.indexOf(":")
                        if (colon < 0)
                            return false
                        var host = currentText.substring(colon + 1).split(".")
                        var list = cmdFlow.rows()
                        if (host.length < 3 || list.length === 0)
                            return false
                        for (var i = 0; i < list.length; ++i) {
                            var dev = ipListModel.get(list[i]).ip.split(".")
                            for (var k = 0; k < 3; ++k) {
                                if (dev[k] !== host[k])
                                    return false
                            }
                        }
                        return true
                    }
                }
            }
        }
        Tab {
            id: spTab
            objectName: "spTab"
            title: qsTr("RS232")
            active: true
            Item {
                property alias serialBox: spCom
                property alias portButton: spBtn
                ComboBox {
                    id: spCom
                    objectName: "spCom"
                    width: 205
                    model: spItems
                    textRole: "text"
                }
                Button {
                    id: spBtn
                    objectName: "spBtn"
                    x: spCom.x + spCom.width + 8
                    text: qsTr("Open")
                    // The label is the record of whether the port is open.
                    onClicked: {
                        if (text === qsTr("Open")) {
                            if (serialPort.openSerialPort(spCom.currentText.split(" ")[0])) {
                                spCom.enabled = false
                                text = qsTr("Close")
                            }
                        } else {
                            serialPort.closeSerialPort()
                            spCom.enabled = true
                            text = qsTr("Open")
                        }
                    }
                }
            }
        }
    }
}
