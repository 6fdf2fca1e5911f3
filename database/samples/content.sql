-- The content types (names sort into the order the Add Content dialog offers them) and a few samples.
INSERT INTO contenttype (strTypeCode, strTypeName) VALUES
  ('0', 'Image'),
  ('1', 'Text'),
  ('2', 'Video'),
  ('3', 'DVD'),
  ('4', 'Digital Clock'),
  ('5', 'Web Page'),
  ('6', 'TV Capture'),
  ('7', 'Flash'),
  ('8', 'RSS Feeder'),
  ('9', 'RSS Text'),
  ('99', 'Power Point'),
  ('99', 'Windows PowerPoint Show');

INSERT INTO content (strContentName, strDesc, strTypeCode, strTypeName, iDuration, dtModified,
  bAutoCycle, iDelay, bSelectBgColor, bSelectBgPic, strBgColor, strFgColor, strText, iLang, strFontName, strFontSize,
  bFontBold, bFontItalic, bFontUnderLine, iTextBehavior, iTextDirection, iTextTopPos, iTextScrollPixel, iQueX)
VALUES ('Welcome Message', 'Scrolling welcome text', '1', 'Text', 30, '2026-01-05 09:00:00',
  1, 0, 1, 0, '000000128', '255255255', 'Welcome! Today''s events are listed at the reception.', 0, 'Arial', '36',
  1, 0, 0, 0, 0, 10, 2, 0);

INSERT INTO content (strContentName, strDesc, strTypeCode, strTypeName, iDuration, dtModified,
  bSelectBgColor, bSelectBgPic, strBgColor, strFgColor, strFontName, strFontSize,
  bDigClockYMD, bDigClockTime, bDigClockWeek, iDigLeftPos, iDigTopPos)
VALUES ('Lobby Clock', 'Date, time and weekday', '4', 'Digital Clock', 60, '2026-01-05 09:05:00',
  1, 0, '000000000', '255255000', 'Arial', '28', 1, 1, 1, 10, 30);

INSERT INTO content (strContentName, strDesc, strTypeCode, strTypeName, iDuration, dtModified,
  strWebSite, iScrollType, bAutoCycle, iDelay)
VALUES ('Company Web Site', 'Home page', '5', 'Web Page', 120, '2026-01-05 09:10:00',
  'https://www.debian.org/', 0, 1, 10);
