#include "globals.h"

void ResetLoginState()
{
    CurrentUserID = 0;
    CurrentUserName.clear();
    CurrentUserPwd.clear();
    CurrentUserType = 0;
    UserRightList.clear();
    DataRightList.clear();
    CompanyName.clear();
    CompanyEngName.clear();
    CompanyCode.clear();
    CompanyAddress.clear();
    CompanyTel.clear();
    CompanyFax.clear();
    CompanyEmail.clear();
    CompanyWeb.clear();
    SellOrderSign = QStringLiteral("CK");
    SellFootText = QStringLiteral("白 联：存根   红 联：收款单   黄 联：客户单");
    SellShowLines = true;
}
