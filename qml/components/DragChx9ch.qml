import QtQuick 2.4

// The nine-puck row: the pucks touch, the delete buttons sit on their top-left
// and "All Clean" lies under the first puck.
DragChx4ch {
    id: row

    property int ch5En: 0
    property int ch6En: 0
    property int ch7En: 0
    property int ch8En: 0
    property int ch9En: 0

    ch_num: 9
    puckStep: 50
    deleteSize: 15
    deleteOffsetX: 0
    cleanOffsetX: 0
    cleanOffsetY: 50

    onCh5EnChanged: followEn(5)
    onCh6EnChanged: followEn(6)
    onCh7EnChanged: followEn(7)
    onCh8EnChanged: followEn(8)
    onCh9EnChanged: followEn(9)
}
