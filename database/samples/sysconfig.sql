-- The one configuration row: list colours, TV country code; no scheduler folder until it is configured.
INSERT INTO config (strBgColor1, strBgColor2, strTextColor, iTVCountryCode, struser, strpassword)
VALUES ('128128255', '128070255', '255255255', 852, NULL, NULL);
