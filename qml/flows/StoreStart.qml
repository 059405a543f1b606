import QtQuick 2.4
import user.WallTimer 1.0

// The store's part of the start-up: the stored choices, the devices and the
// stored modes are read, and what could not be read is told once, with the
// store's reason. What was not read is read again once the file answers:
// the file is looked at every second without waiting for it, and a search
// reads it before it names any device.
QtObject {
    id: storeStart
    objectName: "storeStart"

    property var root
    property var sqlite
    property var channelCom
    property var wallCom
    property var devices
    property var modeFlow
    property var searchBar

    // The tables could not be made: they are made again with the next read.
    property bool tablesUnmade: false
    // A stored choice not read yet; the operator's own choice replaces it.
    property bool channelUnread: false
    property bool blockUnread: false
    readonly property bool unread: tablesUnmade || channelUnread || blockUnread || devices.unread
                                   || modeFlow.listUnread

    property WallTimer retry: WallTimer {
        interval: 1000
        repeat: true
        running: storeStart.unread
        onTriggered: storeStart.tryAgain()
    }

    function start() {
        sqlite.connectDb()
        tablesUnmade = !sqlite.createDbTable()
        var lines = []
        var settings = sqlite.readSettings()
        channelUnread = settings.error !== ""
        blockUnread = settings.error !== ""
        channelCom.currentIndex = parseInt(settings.channel, 10) === 1 ? 1 : 0
        wallCom.currentIndex = parseInt(settings.block, 10) === 1 ? 1 : 0
        channelCom.showChannelCount()
        var devicesError = devices.loadDevices()
        if (devicesError !== "")
            lines.push(qsTr("Devices not read: ") + devicesError)
        if (settings.error !== "") {
            console.warn("stored choices not read: " + settings.error)
            lines.push(qsTr("Stored choices not read: ") + settings.error)
        }
        modeFlow.fillModeList(null, lines)
    }

    // The operator chose: that choice holds, whatever the file keeps.
    function chosen(box) {
        if (box === channelCom)
            channelUnread = false
        else
            blockUnread = false
    }

    function tryAgain() {
        if (searchBar.searchEnable === 0 && sqlite.answersAtOnce())
            readAgain()
    }

    // What is still unread is read again; a read that fails again stays
    // unread and is not told again. Only while nothing works on the rows
    // and the device dialog is closed: the rows and the channel count may
    // change.
    function readAgain() {
        var dialog = devices.setDevDialog
        if (!unread || !root.gIdle || (dialog && dialog.visible))
            return
        if (tablesUnmade)
            tablesUnmade = !sqlite.createDbTable()
        if (channelUnread || blockUnread) {
            var settings = sqlite.readSettings()
            if (settings.error === "")
                applySettings(settings)
        }
        if (devices.unread)
            devices.loadDevices()
        modeFlow.readAgain()
    }

    // The stored choices the operator has not replaced, shown as at the
    // start, and not written back.
    function applySettings(settings) {
        if (blockUnread) {
            blockUnread = false
            wallCom.currentIndex = parseInt(settings.block, 10) === 1 ? 1 : 0
        }
        if (channelUnread) {
            channelUnread = false
            var index = parseInt(settings.channel, 10) === 1 ? 1 : 0
            if (channelCom.currentIndex !== index) {
                channelCom.currentIndex = index
                modeFlow.fillModeList()
                channelCom.showChannelCount()
            }
        }
    }
}
