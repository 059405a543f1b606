import QtQuick 2.4

SelfBtn4ch {
    keyModel: ListModel {
        ListElement { font: "1.png"; back: "1bk.png"; key: 0 }
        ListElement { font: "2.png"; back: "2bk.png"; key: 1 }
        ListElement { font: "3.png"; back: "3bk.png"; key: 2 }
        ListElement { font: "avg8.png"; back: "avg8_bk.png"; key: 3 }
        ListElement { font: "four_btn.png"; back: "four_btn_bk.png"; key: 4 }
        ListElement { font: "4.png"; back: "4bk.png"; key: 5 }
        ListElement { font: "5.png"; back: "5bk.png"; key: 6 }
        ListElement { font: "6.png"; back: "6bk.png"; key: 7 }
        ListElement { font: "big1small5_btn.png"; back: "big1small5_bk.png"; key: 8 }
        ListElement { font: "big1small7_btn.png"; back: "big1small7_bk.png"; key: 9 }
        ListElement { font: "7.png"; back: "7bk.png"; key: 10 }
        ListElement { font: "8.png"; back: "8bk.png"; key: 11 }
        ListElement { font: "9.png"; back: "9bk.png"; key: 12 }
        ListElement { font: "six_avg_btn.png"; back: "six_avg_bk.png"; key: 13 }
        ListElement { font: "nine_btn.png"; back: "nine_btn_bk.png"; key: 14 }
    }
}
