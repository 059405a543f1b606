import QtQuick 2.4
import QtQuick.Controls 1.4

// "Search" with its progress. A press starts one search; further presses do
// nothing until the interface reports the search's end (searchEnable 0).
Item {
    id: searchBar

    signal searchClicked()

    property int searchEnable: 0
    property alias progressValue: progress.value
    property alias searchBtnEn: searchBtn.enabled

    height: searchBtn.height + 2

    Button {
        id: searchBtn
        objectName: "searchBtn"
        x: 8
        y: 1
        text: qsTr("Search")
        onClicked: {
            if (searchBar.searchEnable !== 0)
                return
            progress.value = 0
            searchBar.searchClicked()
            searchBar.searchEnable = 1
        }
    }

    ProgressBar {
        id: progress
        objectName: "searchProgress"
        anchors.left: searchBtn.right
        anchors.leftMargin: 8
        y: searchBtn.y
        width: 160
        height: searchBtn.height
        minimumValue: 0
        maximumValue: 1
        value: 0
        // The steps add up in binary fractions (0.45 arrives as 0.4499...):
        // a small allowance keeps the whole percent from falling one short.
        onValueChanged: percent.text = Math.floor(value * 100 + 1e-6) + "%"
    }

    Text {
        id: percent
        objectName: "searchPercent"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: searchBtn.verticalCenter
        text: "0%"
    }
}
