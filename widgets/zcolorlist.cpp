#include "zcolorlist.h"

// Indexes 104 and 112 hold the same colour, and so do 128 and 132.
const QString gColorList[gColorListSize] = {
    QStringLiteral("#FF9797"), QStringLiteral("#FF97CB"), QStringLiteral("#ED9EFE"), QStringLiteral("#B89AFE"), QStringLiteral("#FFA8A8"),
    QStringLiteral("#FFA8D3"), QStringLiteral("#EFA9FE"), QStringLiteral("#C4ABFE"), QStringLiteral("#FFBBBB"), QStringLiteral("#FFBBDD"),
    QStringLiteral("#F2BCFE"), QStringLiteral("#D0BCFE"), QStringLiteral("#FFCECE"), QStringLiteral("#FFC8E3"), QStringLiteral("#F5CAFF"),
    QStringLiteral("#DDCEFF"), QStringLiteral("#FF86FF"), QStringLiteral("#CD85FE"), QStringLiteral("#B0A7F1"), QStringLiteral("#7BCAE1"),
    QStringLiteral("#FFA4FF"), QStringLiteral("#D698FE"), QStringLiteral("#BCB4F3"), QStringLiteral("#8CD1E6"), QStringLiteral("#FFBBFF"),
    QStringLiteral("#DFB0FF"), QStringLiteral("#CBC5F5"), QStringLiteral("#A5DBEB"), QStringLiteral("#FFCEFF"), QStringLiteral("#E8C6FF"),
    QStringLiteral("#D7D1F8"), QStringLiteral("#B8E2EF"), QStringLiteral("#FFDFFF"), QStringLiteral("#EFD7FF"), QStringLiteral("#E3E0FA"),
    QStringLiteral("#C9EAF3"), QStringLiteral("#9999FF"), QStringLiteral("#A8E4FF"), QStringLiteral("#92FEF9"), QStringLiteral("#8BFEA8"),
    QStringLiteral("#AAAAFF"), QStringLiteral("#BBEBFF"), QStringLiteral("#A5FEFA"), QStringLiteral("#A3FEBA"), QStringLiteral("#BBBBFF"),
    QStringLiteral("#CEF0FF"), QStringLiteral("#B5FFFC"), QStringLiteral("#B5FFC8"), QStringLiteral("#CACAFF"), QStringLiteral("#D9F3FF"),
    QStringLiteral("#CEFFFD"), QStringLiteral("#CAFFD8"), QStringLiteral("#E1E1FF"), QStringLiteral("#ECFAFF"), QStringLiteral("#E1FFFE"),
    QStringLiteral("#EAFFEF"), QStringLiteral("#93EEAA"), QStringLiteral("#AAFD8E"), QStringLiteral("#ABFF73"), QStringLiteral("#EEF093"),
    QStringLiteral("#A4F0B7"), QStringLiteral("#BAFEA3"), QStringLiteral("#C0FF97"), QStringLiteral("#F2F4B3"), QStringLiteral("#BDF4CB"),
    QStringLiteral("#CAFEB8"), QStringLiteral("#D1FFB3"), QStringLiteral("#F5F7C4"), QStringLiteral("#D6F8DE"), QStringLiteral("#DDFED1"),
    QStringLiteral("#DFFFCA"), QStringLiteral("#F7F9D0"), QStringLiteral("#E3FBE9"), QStringLiteral("#EAFEE2"), QStringLiteral("#E8FFD9"),
    QStringLiteral("#FAFBDF"), QStringLiteral("#EEEEA2"), QStringLiteral("#FFDD75"), QStringLiteral("#FFD586"), QStringLiteral("#FFC895"),
    QStringLiteral("#F1F1B1"), QStringLiteral("#FFE699"), QStringLiteral("#FFDEA2"), QStringLiteral("#FFCEA2"), QStringLiteral("#F4F4BF"),
    QStringLiteral("#FFECB0"), QStringLiteral("#FFE6B5"), QStringLiteral("#FFD7B3"), QStringLiteral("#F7F7CE"), QStringLiteral("#FFF1C6"),
    QStringLiteral("#FFEAC4"), QStringLiteral("#FFE2C8"), QStringLiteral("#F9F9DD"), QStringLiteral("#FFF5D7"), QStringLiteral("#FFF2D9"),
    QStringLiteral("#FFE6D0"), QStringLiteral("#E1E1A8"), QStringLiteral("#DAAF85"), QStringLiteral("#CF8D72"), QStringLiteral("#D1A0A0"),
    QStringLiteral("#E9E9BE"), QStringLiteral("#DDB791"), QStringLiteral("#D69E87"), QStringLiteral("#D7ACAC"), QStringLiteral("#EEEECE"),
    QStringLiteral("#E4C6A7"), QStringLiteral("#DEB19E"), QStringLiteral("#DDB9B9"), QStringLiteral("#E9E9C0"), QStringLiteral("#E9D0B6"),
    QStringLiteral("#E4C0B1"), QStringLiteral("#E6CCCC"), QStringLiteral("#EEEECE"), QStringLiteral("#EEDCC8"), QStringLiteral("#EACDC1"),
    QStringLiteral("#ECD9D9"), QStringLiteral("#F1F1D6"), QStringLiteral("#F2E4D5"), QStringLiteral("#F0DDD5"), QStringLiteral("#F3E7E7"),
    QStringLiteral("#FFB5B5"), QStringLiteral("#FF7DFF"), QStringLiteral("#B7B7FF"), QStringLiteral("#CFE7E2"), QStringLiteral("#FFC8C8"),
    QStringLiteral("#FFA8FF"), QStringLiteral("#C6C6FF"), QStringLiteral("#DCEDEA"), QStringLiteral("#FFEAEA"), QStringLiteral("#FFC4FF"),
    QStringLiteral("#DBDBFF"), QStringLiteral("#E7F3F1"), QStringLiteral("#FFEAEA"), QStringLiteral("#FFE3FF"), QStringLiteral("#EEEEFF"),
    QStringLiteral("#F2F9F8")
};
