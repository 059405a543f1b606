import QtQuick 2.4
import QtQuick.Layouts 1.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQml.Models 2.2
import "components"
import "flows"
import "components/modeCoord.js" as ModeJs
import user.UdpControl 1.0
import user.SpControl 1.0
import user.TimerCtrl 1.0
import user.SqliteDb 1.0

// The one window. The left column keeps its place and size; the preview on
// the right follows the window's width.
Rectangle {
    id: root
    width: 1024
    height: 768
    visible: true

    property double gScaleWidth: 0
    property double gScaleHeight: 0
    property int gSettingFlag: 0
    property int gSetScenseFlag: 0
    property int gDevNum: 0
    property string gMacAddr: ""
    property string gOldDevName: ""
    property int gScenceFlag: 1
    property int gDevTabCurrentRow: 0
    property int gReadWriteFlag: 0
    property int gReadTimes: 0
    property int gSetNum: 0
    property int gSetCnt: 0
    property int gBorderEn: 0
    property string g4chCoordScence1: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g4chCoordScence2: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g4chCoordScence3: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g4chCoordScence4: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g9chCoordScence1: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g9chCoordScence2: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g9chCoordScence3: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"
    property string g9chCoordScence4: "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0"

    // Idle: no single command awaits replies, no batch run steps and no
    // rows of a press wait for their turn.
    readonly property bool gIdle: gSettingFlag === 0 && !cmdFlow.batchRunning && !cmdFlow.rowsQueued

    // Channel window n (1 to 9).
    function chRect(n) {
        return [ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect][n - 1];
    }

    // Shows the current scene's layout string of the current channel count.
    function showScene() {
        if (channelCom.currentIndex === 0) {
            ModeJs.updateCoord4ch(root["g4chCoordScence" + gScenceFlag], displayRect,
                                  ch1Rect, ch2Rect, ch3Rect, ch4Rect, resolutionCom);
        } else {
            ModeJs.updateCoord9ch(root["g9chCoordScence" + gScenceFlag], displayRect,
                                  ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect,
                                  ch9Rect, resolutionCom);
        }
    }

    function exchangeWindows(oldChxNum, newChxNum) {
        ModeJs.exchangeChx(oldChxNum, newChxNum, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                           ch7Rect, ch8Rect, ch9Rect);
    }

    // A released puck: dropped strictly inside the preview, its window is
    // shown there, a wall cell's size, and the puck locks.
    function dropPuck(row) {
        var W = displayRect.width, H = displayRect.height;
        var inside = displayRect.x < row.xC && row.xC < displayRect.x + W
                && displayRect.y < row.yC && row.yC < displayRect.y + H;
        if (!inside) {
            row.chxEnable = 1;
            return;
        }
        row.chxEnable = 0;
        var d = wallCom.currentIndex === 0 ? 3 : 4;
        var ch = chRect(row.chxIndex);
        ch.visible = true;
        ModeJs.chXYWH(ch, row.xC - 280, row.yC, W / d - 4, H / d - 4);
        if (row.ch_num === 4)
            ModeJs.restrictField4ch(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect);
        else
            ModeJs.restrictField9ch(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                                    ch7Rect, ch8Rect, ch9Rect);
    }

    // ---- controllers and models ------------------------------------------
    TimerCtrl {
        id: timerCtrl
        objectName: "timerCtrl"
        // The first host address list arrives before this returns, the
        // first serial port list soon after; the store file is hidden a
        // moment later.
        Component.onCompleted: {
            timerCtrl.updateIpSpInit()
            console.log("init")
        }
        onUpdateIpTriggered: linkGrp.fillAdapters(hostIpList)
        onUpdateSpTriggered: linkGrp.fillSerialPorts(comNames)
    }
    SqliteDb {
        id: sqlite
        objectName: "sqlite"
        Component.onCompleted: root.startFromStore()
    }
    UdpControl {
        id: udpCtrl
        objectName: "udpCtrl"
        // Acknowledgements of each device row in the current batch set; 5
        // once one of its scenes was missed.
        property var rowArray: []

        function dealReadBackData(readBackInfo, request) { cmdFlow.dealReadBackData(readBackInfo, request) }
        onGetAck: cmdFlow.netAck(row)
        onMissDevice: cmdFlow.netMiss(row)
        onVersionSuccess: cmdFlow.netVersion(versionInfo)
        onVersionFail: cmdFlow.netVersionFail()
        onReadBackSuccess: {
            var request = cmdFlow.ownReadBack(true)
            if (request)
                dealReadBackData(readBackInfo, request)
        }
        onReadBackFail: {
            var request = cmdFlow.ownReadBack(true)
            if (request)
                cmdFlow.readFailed(request)
        }
        onError: {
            tipsDialog.tips("quit", qsTr("Bind port failed!\n please reopen the software！"))
            root.gSetCnt = 0
            cmdFlow.linkFailed()
        }
        onSearchProgressAdd: devices.searchProgress()
        onSearchFinishSig: devices.searchFinished()
        onHaveDevice: devices.addFoundDevice(devInfo)
        // Answers to the device dialog; none can be for it before it is made.
        onGetDeviceAckSig: if (setDevDialogMaker.dialog) devices.deviceConfigured()
        onSetDeviceFinishSig: if (setDevDialogMaker.dialog) devices.configurationFailed()
        onHadUsedIpSig: if (setDevDialogMaker.dialog) devices.addressInUse()
        onNotUseIpSig: if (setDevDialogMaker.dialog) devices.addressFree()
    }
    SpControl {
        id: serialPort
        objectName: "serialPort"
        onGetAck: cmdFlow.spAck()
        onMissDevice: cmdFlow.spMiss()
        onVersionSuccess: cmdFlow.spVersion(verInfo)
        onVersionFail: cmdFlow.spVersionFail()
        onReadBackSuccess: {
            var request = cmdFlow.ownReadBack(false)
            if (request)
                udpCtrl.dealReadBackData(readBackInfo, request)
        }
        onReadBackFail: if (cmdFlow.ownReadBack(false)) cmdFlow.spReadFail()
        onOpenSpFailed: {
            linkGrp.portClosed()
            tipsDialog.tips("error", linkGrp.serialBox.currentText + qsTr("Open failure!\n")
                            + qsTr(" please check if the serial port exists or is occupied"))
            root.gSettingFlag = 0
            cmdFlow.stopRun()
        }
    }

    // ---- start-up -----------------------------------------------------------
    // The store is opened, the stored channel count and wall grid shown
    // (without writing them back), then the devices and stored modes listed.
    function startFromStore() { storeStart.start() }

    StoreStart {
        id: storeStart
        root: root
        sqlite: sqlite
        channelCom: channelCom
        wallCom: wallCom
        devices: devices
        modeFlow: modeFlow
        searchBar: searchBar
    }

    ListModel { id: ipListModel; objectName: "ipListModel" }

    // ---- command flows -----------------------------------------------------
    CommandFlows {
        id: cmdFlow
        root: root
        udpCtrl: udpCtrl
        serialPort: serialPort
        sqlite: sqlite
        deviceTable: deviceTable
        ipListModel: ipListModel
        linkTab: linkGrp.tabs
        linkGrp: linkGrp
        displayRect: displayRect
        channelWindows: [ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect]
        channelCom: channelCom
        resolutionCom: resolutionCom
        playText: playText
        playCheckBox: playCheckBox
        playTimeEdit: playTimeEdit
        helpInfo: helpInfo
        tipsDialog: tipsDialog
        tipsRect: tipsRect
    }

    // ---- stored modes ------------------------------------------------------
    StoredModes {
        id: modeFlow
        root: root
        sqlite: sqlite
        view: selfDefineMode
        channelCom: channelCom
        displayRect: displayRect
        channelWindows: [ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect]
        tipsDialog: tipsDialog
    }

    // ---- device management -------------------------------------------------
    DeviceManagement {
        id: devices
        root: root
        sqlite: sqlite
        udpCtrl: udpCtrl
        deviceTable: deviceTable
        ipListModel: ipListModel
        searchBar: searchBar
        setDevDialog: setDevDialogMaker.dialog
        linkGrp: linkGrp
        tipsDialog: tipsDialog
        tipsRect: tipsRect
        onStored: modeFlow.storeSucceeded()
        onSearchStarting: storeStart.readAgain()
    }

    // ---- background --------------------------------------------------------
    Image {
        anchors.fill: parent
        source: "./images/background.png"
        opacity: 0.6
    }

    // ---- left column -------------------------------------------------------
    GroupBox {
        objectName: "imagesGrp"
        title: qsTr("Images")
        x: 8; y: 0; width: 158; height: 53
        ComboBox {
            id: channelCom
            objectName: "channelCom"
            anchors.left: parent.left
            anchors.right: parent.right
            enabled: root.gIdle
            model: ["4 pictures", "9 pictures"]

            // Only the operator's choice is stored; start-up sets the index
            // from the store and calls showChannelCount() itself.
            onActivated: {
                var failedWrite = null
                storeStart.chosen(channelCom)
                refused = false
                activatedOpen = true
                if (!sqlite.insertArgument("channel", String(index))) {
                    refused = true
                    failedWrite = { what: "channel count not stored", reason: sqlite.lastError() }
                }
                modeFlow.fillModeList(failedWrite)
                showChannelCount()
            }

            // A choice the file refused is written again when the operator
            // picks the same entry again, which the box does not report.
            property bool refused: false
            property bool activatedOpen: false
            onPressedChanged: {
                if (pressed)
                    activatedOpen = false
                else if (refused)
                    Qt.callLater(storeAgain)
            }
            function storeAgain() {
                if (!refused || activatedOpen)
                    return
                if (!sqlite.insertArgument("channel", String(currentIndex))) {
                    devices.storeFailed("channel count not stored", sqlite.lastError())
                    return
                }
                refused = false
                modeFlow.storeSucceeded()
            }

            // The default layout of the current count on all nine windows,
            // with its notice.
            function showChannelCount() {
                if (currentIndex === 1) {
                    ModeJs.rectNineAverage(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect,
                                           ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
                    tipsRect.tips(qsTr("9picture mode"))
                } else {
                    ModeJs.rectFourAverage(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect,
                                           ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
                    tipsRect.tips(qsTr("4picture mode"))
                }
            }
        }
    }

    GroupBox {
        objectName: "wallGrp"
        title: qsTr("Curtain Walls")
        x: 183; y: 0; width: 86; height: 53
        ComboBox {
            id: wallCom
            objectName: "wallCom"
            anchors.left: parent.left
            anchors.right: parent.right
            model: [qsTr("3 X 3 "), qsTr("4 X 4 ")]

            // The grid follows every change; only the operator's is stored.
            onCurrentIndexChanged: rectGrid.blockNum = currentIndex === 1 ? 16 : 9
            onActivated: {
                storeStart.chosen(wallCom)
                activatedOpen = true
                storeChoice()
            }

            // As the channel count: a refused choice is written again when
            // the same entry is picked again.
            property bool refused: false
            property bool activatedOpen: false
            onPressedChanged: {
                if (pressed)
                    activatedOpen = false
                else if (refused)
                    Qt.callLater(function () { if (!activatedOpen) storeChoice() })
            }
            function storeChoice() {
                refused = !sqlite.insertArgument("block", String(currentIndex))
                if (refused)
                    devices.storeFailed("wall grid not stored", sqlite.lastError())
                else
                    modeFlow.storeSucceeded()
            }
        }
    }

    Button {
        id: helpBtn
        objectName: "helpBtn"
        x: 278; y: 22; width: 40
        z: 2
        text: qsTr("Help")
        enabled: root.gIdle
        onClicked: helpInfo.visible = true
    }

    LinkChoice {
        id: linkGrp
        objectName: "linkGrp"
        title: qsTr("Connect Type ")
        x: 8; y: 52; width: 320; height: 82
        udpCtrl: udpCtrl
        serialPort: serialPort
        cmdFlow: cmdFlow
        ipListModel: ipListModel
        deviceTable: deviceTable
        searchBar: searchBar
    }

    GroupBox {
        objectName: "deviceGrp"
        title: qsTr("Add Device")
        x: 8; y: 133; width: 320; height: 130
        SearchBar {
            id: searchBar
            objectName: "searchBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            onSearchClicked: devices.startSearch()
        }
        DeviceTable {
            id: deviceTable
            objectName: "deviceTable"
            anchors.left: parent.left
            anchors.top: searchBar.top
            anchors.topMargin: 32
            width: 295
            height: 70
            model: ipListModel
            devNum: root.gDevNum
            deleteEnabled: root.gIdle
            onSetDeviceParameter: {
                setDevDialogMaker.make()
                devices.openDeviceDialog()
            }
            onDeleteDevice: devices.deleteSelected()
        }
        DialogMaker {
            id: setDevDialogMaker
            source: "components/SetDevDialog.qml"
            dialogName: "setDevDialog"
            onMade: {
                dialog.okEnabled = Qt.binding(function () { return root.gIdle })
                dialog.okClicked.connect(devices.configureDevice)
                dialog.randomIpClicked.connect(devices.randomAddress)
                dialog.testIpClicked.connect(devices.testAddress)
            }
        }
    }

    GroupBox {
        objectName: "modeGrp"
        title: qsTr("Common Mode")
        x: 8; y: 265; width: 320; height: 168
        SelfBtn4ch {
            id: selfBtn4ch
            objectName: "selfBtn4ch"
            x: 4
            visible: channelCom.currentIndex === 0
            onKeyDown: ModeJs.applyPreset4ch(keyNum, displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect,
                                             ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
        }
        // Made the first time nine channels are chosen, then kept.
        Loader {
            x: 4
            visible: channelCom.currentIndex === 1
            active: visible || item !== null
            sourceComponent: SelfBtn9ch {
                id: selfBtn9ch
                objectName: "selfBtn9ch"
                onKeyDown: ModeJs.applyPreset9ch(keyNum, displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect,
                                                 ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            }
        }
    }

    GroupBox {
        id: sceneGrp
        objectName: "sceneGrp"
        title: qsTr("Scene Setting")
        x: 0; y: 430; width: 320; height: 158

        Row {
            x: 8
            spacing: 18
            Repeater {
                model: 4
                Button {
                    objectName: "sceneBtn" + (index + 1)
                    width: 60
                    text: "S" + (index + 1)
                    onClicked: {
                        if (!root.gIdle)
                            return;
                        root.gScenceFlag = index + 1;
                        root.showScene();
                    }
                    style: ButtonStyle {
                        label: Text {
                            text: control.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.bold: root.gScenceFlag === index + 1
                            color: root.gScenceFlag === index + 1 ? "LimeGreen" : "DarkGray"
                        }
                    }
                }
            }
        }

        Text {
            id: borderTxt
            objectName: "borderTxt"
            x: 8; y: 42
            font.bold: true
            // A label beside its switch: greyed with it.
            color: switchBorder.enabled ? "black" : borderTxtPalette.windowText
            SystemPalette { id: borderTxtPalette; colorGroup: SystemPalette.Disabled }
            text: qsTr("Border")
        }
        Switch {
            id: switchBorder
            objectName: "switchBorder"
            x: borderTxt.x + borderTxt.width + 4
            y: 34
            height: readBackBtn.height
            checked: false
            enabled: root.gIdle
            onCheckedChanged: cmdFlow.setBorder(checked)
        }
        Button {
            id: readBackBtn
            objectName: "readBackBtn"
            x: switchBorder.x + switchBorder.width + 8
            y: switchBorder.y
            width: 80
            text: qsTr("Read")
            enabled: root.gIdle
            onClicked: cmdFlow.startRead()
        }
        Button {
            id: setAllBtn
            objectName: "setAllBtn"
            x: 8
            y: readBackBtn.y + readBackBtn.height + 8
            width: (parent.width - 14) / 2
            text: qsTr("Batch Set")
            enabled: root.gIdle
            onClicked: setAllDialog.open()
        }
        Button {
            id: previewBtn
            objectName: "previewBtn"
            x: readBackBtn.x + readBackBtn.width + 15
            y: readBackBtn.y
            width: parent.width - 8 - x
            height: setAllBtn.y + setAllBtn.height - y
            text: qsTr("Set")
            enabled: root.gIdle
            onClicked: cmdFlow.setScene()
        }

        Text {
            id: playTxt
            objectName: "playTxt"
            x: 1
            y: playBtn.y + 6
            text: "Cycle:"
        }
        CheckBox {
            id: playCheckBox
            objectName: "playCheckBox"
            x: playTxt.x + playTxt.width + 1
            y: playBtn.y + 6
            text: qsTr("Interval")
            onCheckedChanged: playText.text = checked ? qsTr("Set") : qsTr("Auto Switch")
        }
        TextField {
            id: playTimeEdit
            objectName: "playTimeEdit"
            x: playCheckBox.x + playCheckBox.width + 4
            y: playBtn.y
            width: 25
            height: 26
            maximumLength: 3
            text: "1"
            validator: RegExpValidator { regExp: /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]\d|[1-9])$/ }
            // Three digits fill the narrow field: with the default side
            // padding, or the font's full letter spacing on a screen denser
            // than 96 dpi, the text scrolls and its first digit is hidden.
            style: TextFieldStyle {
                padding.left: 1
                padding.right: 1
                font.letterSpacing: -1
            }
        }
        Text {
            id: playSecondTxt
            objectName: "playSecondTxt"
            x: playTimeEdit.x + playTimeEdit.width + 4
            y: playBtn.y + 6
            text: qsTr("Sec")
        }
        Button {
            id: playBtn
            objectName: "playBtn"
            x: playSecondTxt.x + playSecondTxt.width + 4
            y: setAllBtn.y + setAllBtn.height + 8
            width: parent.width - 8 - x
            enabled: root.gIdle
            onClicked: cmdFlow.switchPlay()
            Text {
                id: playText
                objectName: "playText"
                x: 6; y: 6
                // Drawn over the button, not by its style: greyed with it.
                color: enabled ? "black" : playTextPalette.buttonText
                SystemPalette { id: playTextPalette; colorGroup: SystemPalette.Disabled }
                text: qsTr("Auto Switch")
            }
        }
    }

    GroupBox {
        objectName: "customGrp"
        title: qsTr("Custom Save")
        x: 8; y: 588; width: 320; height: 83
        SelfDefineMode {
            id: selfDefineMode
            objectName: "selfDefineMode"
            anchors.fill: parent

            // The stored-mode flow does the work; these keep the box's
            // callers short.
            function nine() { return modeFlow.nine() }
            function fillModeList() { modeFlow.fillModeList() }
            onUpdateChx: modeFlow.apply()
            onSaveMode: modeFlow.save()
            onDelMode: modeFlow.remove()
            onListOpened: modeFlow.readAgain()
        }
    }

    GroupBox {
        objectName: "resoGrp"
        title: qsTr("Output Resolution")
        x: 8; y: 671; width: 320; height: 52
        ComboBox {
            id: resolutionCom
            objectName: "resolutionCom"
            x: 8
            width: parent.width / 2 + 26
            model: [qsTr("1920 x 1080 @60Hz"), qsTr("1920 x 1080 @50Hz"),
                    qsTr("1920 x 1080 @30Hz"), qsTr("1280 x 720  @60Hz")]
        }
        Button {
            id: resoBtn
            objectName: "resoBtn"
            x: resolutionCom.x + resolutionCom.width + 8
            width: parent.width - 8 - x
            text: qsTr("Set")
            enabled: root.gIdle
            onClicked: cmdFlow.setResolution()
        }
    }

    // ---- preview -----------------------------------------------------------
    Rectangle {
        id: displayRect
        objectName: "displayRect"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        width: root.width - 350
        height: Math.ceil((root.width - 310) * 9 / 16) + 2
        color: "gray"
        opacity: 0.8
        border.width: 8
        clip: true

        // The windows keep their place relative to the layout area when the
        // preview's size changes.
        property double oldDispWidth: 0
        property double oldDispHeight: 0
        property bool laidOut: false

        Component.onCompleted: {
            oldDispWidth = width;
            oldDispHeight = height;
            laidOut = true;
        }
        onWidthChanged: {
            if (!laidOut)
                return;
            root.gScaleWidth = (oldDispWidth - 8) / (width - 8);
            ModeJs.stretchWidth(root.gScaleWidth, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                                ch7Rect, ch8Rect, ch9Rect);
            oldDispWidth = width;
            ModeJs.restrictField9ch(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                                    ch7Rect, ch8Rect, ch9Rect);
        }
        onHeightChanged: {
            if (!laidOut)
                return;
            root.gScaleHeight = (oldDispHeight - 8) / (height - 8);
            ModeJs.stretchHeight(root.gScaleHeight, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                                 ch7Rect, ch8Rect, ch9Rect);
            oldDispHeight = height;
            ModeJs.restrictField9ch(displayRect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect,
                                    ch7Rect, ch8Rect, ch9Rect);
        }

        RectGrid {
            id: rectGrid
            objectName: "rectGrid"
            anchors.fill: parent
            blockNum: 9
        }

        RectChx {
            id: ch1Rect; objectName: "ch1Rect"; chxNum: 1
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch2Rect; objectName: "ch2Rect"; chxNum: 2
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch2Rect, ch1Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch3Rect; objectName: "ch3Rect"; chxNum: 3
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch3Rect, ch1Rect, ch2Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch4Rect; objectName: "ch4Rect"; chxNum: 4
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch4Rect, ch1Rect, ch2Rect, ch3Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch5Rect; objectName: "ch5Rect"; chxNum: 5
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch5Rect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch6Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch6Rect; objectName: "ch6Rect"; chxNum: 6
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch6Rect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch7Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch7Rect; objectName: "ch7Rect"; chxNum: 7
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch7Rect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch8Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch8Rect; objectName: "ch8Rect"; chxNum: 8
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch8Rect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch9Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
        RectChx {
            id: ch9Rect; objectName: "ch9Rect"; chxNum: 9
            blockNum: rectGrid.blockNum; channelFlag: channelCom.currentIndex
            dragMinX: -4; dragMinY: -4
            dragMaxX: displayRect.width - 8; dragMaxY: displayRect.height - 8
            onSingleClick: ModeJs.rectFocus(ch9Rect, ch1Rect, ch2Rect, ch3Rect, ch4Rect, ch5Rect, ch6Rect, ch7Rect, ch8Rect)
            onExchangeChx: root.exchangeWindows(oldChxNum, newChxNum)
        }
    }

    // The row of the chosen channel count lies above the background, the
    // other beneath it. The background does not take the pointer, so the
    // row beneath it is disabled: its pucks would otherwise still be dragged.
    DragChx4ch {
        id: dragChx4ch
        objectName: "dragChx4ch"
        xCoord: displayRect.x
        yCoord: displayRect.y + displayRect.height + 20
        z: channelCom.currentIndex === 0 ? 1 : -1
        enabled: channelCom.currentIndex === 0
        ch1En: ch1Rect.visible ? 0 : 1
        ch2En: ch2Rect.visible ? 0 : 1
        ch3En: ch3Rect.visible ? 0 : 1
        ch4En: ch4Rect.visible ? 0 : 1
        onRelease: root.dropPuck(dragChx4ch)
        onDeleteChx: root.chRect(num).visible = false
    }
    DragChx9ch {
        id: dragChx9ch
        objectName: "dragChx9ch"
        xCoord: displayRect.x
        yCoord: displayRect.y + displayRect.height + 20
        z: channelCom.currentIndex === 1 ? 1 : -1
        enabled: channelCom.currentIndex === 1
        ch1En: ch1Rect.visible ? 0 : 1
        ch2En: ch2Rect.visible ? 0 : 1
        ch3En: ch3Rect.visible ? 0 : 1
        ch4En: ch4Rect.visible ? 0 : 1
        ch5En: ch5Rect.visible ? 0 : 1
        ch6En: ch6Rect.visible ? 0 : 1
        ch7En: ch7Rect.visible ? 0 : 1
        ch8En: ch8Rect.visible ? 0 : 1
        ch9En: ch9Rect.visible ? 0 : 1
        onRelease: root.dropPuck(dragChx9ch)
        onDeleteChx: root.chRect(num).visible = false
    }

    // ---- over the preview --------------------------------------------------
    HelpInfo {
        id: helpInfo
        objectName: "helpInfo"
        anchors.centerIn: displayRect
        width: 500
        height: 270
        z: 20
        readEnabled: root.gIdle
        onReadVersion: cmdFlow.readVersion()
    }

    BusyIndicator {
        id: busy
        objectName: "busy"
        anchors.centerIn: displayRect
        width: displayRect.width * 3 / 7
        height: displayRect.height * 3 / 7
        z: 20
        running: !root.gIdle
    }

    TipsRect {
        id: tipsRect
        objectName: "tipsRect"
        anchors.centerIn: displayRect
        width: displayRect.width * 3 / 7
        height: displayRect.height * 3 / 7
        z: 20
    }

    // ---- dialogs -----------------------------------------------------------
    // Each is made the first time it shows.
    DialogMaker {
        id: tipsDialog
        source: "components/TipsDialog.qml"
        dialogName: "tipsDialog"
        function tips(type, msg) { make().tips(type, msg) }
    }

    DialogMaker {
        id: setAllDialog
        source: "components/SetAllDialog.qml"
        dialogName: "setAllDialog"
        function open() { make().open() }
        onMade: dialog.confirmed.connect(cmdFlow.startBatchSet)
    }
}
