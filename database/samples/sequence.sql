INSERT INTO seqhdr (strSeqName, strSeqDesc, dtModified) VALUES ('Reception Loop', 'Welcome text, then the clock', '2026-01-05 09:20:00');
INSERT INTO seqdtl (strseqname, strseqorder, strcontentname, strcontentdesc, iDuration, strTypeCode) VALUES
  ('Reception Loop', '00000', 'Welcome Message', 'Scrolling welcome text', 30, '1'),
  ('Reception Loop', '00001', 'Lobby Clock', 'Date, time and weekday', 60, '4');
