#pragma once
// GENERAL: the station and the operator.
#include "common/keys/key.h"

namespace tev::keys::general {

inline constexpr TextKey CALL{u"GENERAL", u"CALL", u"MYCALL"};
inline constexpr TextKey CALL2{u"GENERAL", u"CALL2", u"MYCALL2"};
inline constexpr TextKey CALL2ACTIVE{u"GENERAL", u"CALL2ACTIVE", u"0"};
inline constexpr TextKey CALLACTIVE{u"GENERAL", u"CALLACTIVE", u"1"};
inline constexpr TextKey CITY{u"GENERAL", u"CITY", u"MYCITY"};
inline constexpr TextKey CONTINENT{u"GENERAL", u"CONTINENT", u"MY_CONTINENT"};
inline constexpr TextKey COUNTRY{u"GENERAL", u"COUNTRY", u"MY_COUNTRY"};
inline constexpr TextKey DXCC{u"GENERAL", u"DXCC", u"MYDXCC"};
inline constexpr TextKey EMAIL{u"GENERAL", u"EMAIL", u"MY_EMAIL"};
inline constexpr TextKey FIRSTNAME{u"GENERAL", u"FIRSTNAME", u"MYFIRSTNAME"};
inline constexpr TextKey HELP{u"GENERAL", u"HELP", u"english"};
inline constexpr TextKey HOMEPAGE{u"GENERAL", u"HOMEPAGE", u"MY_HOMEPAGE"};
inline constexpr TextKey LANGUAGE{u"GENERAL", u"LANGUAGE", u"english3.lan"};
inline constexpr TextKey NAME{u"GENERAL", u"NAME", u"MYNAME"};
inline constexpr TextKey STREET{u"GENERAL", u"STREET", u"MYSTREET"};
inline constexpr TextKey US_STATE{u"GENERAL", u"US_STATE", u"MY_US_STATE"};
inline constexpr TextKey ZIPCODE{u"GENERAL", u"ZIPCODE", u"MYZIPCODE"};
inline constexpr TextKey ZONE{u"GENERAL", u"ZONE", u"MY_ZONE"};

} // namespace tev::keys::general
