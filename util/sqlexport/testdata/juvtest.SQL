-- JUV Tonvera SQL Dump (aus LOCAX++)
-- version 07.02.2018
--
-- Tonvera-Datenbank: `juvtest`
--
SET SESSION sql_mode = "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO";
SET FOREIGN_KEY_CHECKS=0;
SET NAMES utf8mb4;
CREATE DATABASE IF NOT EXISTS `juvtest` DEFAULT CHARACTER SET utf8 COLLATE utf8_bin;
USE `juvtest`;
--
-- Tabellenstruktur für Tabelle `kunden_stamm`
-- Locax-Tabelle:               `SKUND`
--
DROP TABLE IF EXISTS `kunden_stamm`;
CREATE TABLE IF NOT EXISTS `kunden_stamm` (
`id_kunde` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(7) DEFAULT NULL,
`name`  varchar(40) DEFAULT NULL,
`n1_anr_jn`  tinyint(1) DEFAULT '0',
`kk_nr`  varchar(20) DEFAULT NULL,
`kk_cryptnr`  varchar(64) DEFAULT NULL,
`apartner`  text,
`aenddat`  date DEFAULT NULL,
`betrag`  decimal(12,2) DEFAULT '0',
`kfz`  char(3) DEFAULT NULL,
PRIMARY KEY (`id_kunde`),
UNIQUE KEY `unq_kunden_stamm_k1` (`konto`)
)
COMMENT='Kreditkarten muessen nach Uebernahme verschluesselt werden!
Felder KK_NR, APARTNER koennen anschliessend geloescht werden!
Locax-Quelltabelle: SKUND'
ENGINE=InnoDB AUTO_INCREMENT=4 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `kunden_stamm`
--
INSERT INTO `kunden_stamm` (`id_kunde`, `konto`, `name`, `n1_anr_jn`, `kk_nr`, `kk_cryptnr`, `apartner`, `aenddat`, `betrag`, `kfz` ) VALUES
(1, '', '', 0, '', '', '', NULL, 0.00, '   '),
(2, '1000001', 'O\'Brien \\ `Back` Müller € \\r\\n', 1, '[VERSCHLÜSSELT]', '3F2A9C01B7E4', '<NAME01> Anna Ärger </NAME01><TELEFON01>089 1</TELEFON01><NAME03>Bernd \'B\'</NAME03><EMAIL03>b@x.de</EMAIL03>\r\nZweite Zeile', '2024-01-05', 12.50, 'D  '),
(3, '1000002', 'Nul\0Ctrl\ZZ', 0, '', '', '<name01>klein</name01>', NULL, 0.00, '   '),
(4, '1000003', 'Weiß', 0, '[Verschlüsselt]', '00FF', '', '2023-12-31', -3.00, 'A  ');
ALTER TABLE kunden_stamm AUTO_INCREMENT=5;
--
-- Tabellenstruktur für Tabelle `bet_stamm`
-- Locax-Tabelle:               `RKUND`
--
DROP TABLE IF EXISTS `bet_stamm`;
CREATE TABLE IF NOT EXISTS `bet_stamm` (
`id_bet_konto` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(7) DEFAULT NULL,
`name`  varchar(30) DEFAULT NULL,
`apartner`  text,
`aenddat`  date DEFAULT NULL,
PRIMARY KEY (`id_bet_konto`),
UNIQUE KEY `unq_bet_stamm_k1` (`konto`)
)
COMMENT='Locax-Quelltabelle: RKUND'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `bet_stamm`
--
INSERT INTO `bet_stamm` (`id_bet_konto`, `konto`, `name`, `apartner`, `aenddat` ) VALUES
(1, '', '', '', NULL),
(2, '5000001', 'Komponist', '<NAME01>Clara</NAME01>', '2022-02-02');
ALTER TABLE bet_stamm AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `kunden_ansprechpartner`
-- Locax-Tabelle:               `QSKUND`
--
DROP TABLE IF EXISTS `kunden_ansprechpartner`;
CREATE TABLE IF NOT EXISTS `kunden_ansprechpartner` (
`id_kd_partner` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(7) DEFAULT NULL,
`lfdnr`  char(2) DEFAULT NULL,
`name`  varchar(60) DEFAULT NULL,
`funktion`  varchar(40) DEFAULT NULL,
`telefon`  varchar(40) DEFAULT NULL,
`email`  varchar(80) DEFAULT NULL,
PRIMARY KEY (`id_kd_partner`),
UNIQUE KEY `unq_kunden_ansprechpartner_k1` (`konto`,`lfdnr`),
KEY `kunden_ansprechpartner_k2` (`name`)
)
COMMENT='Locax-Quelltabelle: QSKUND'
ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `kunden_ansprechpartner`
--
INSERT INTO `kunden_ansprechpartner` (`id_kd_partner`, `konto`, `lfdnr`, `name`, `funktion`, `telefon`, `email` ) VALUES
(1, '1000001', '01', 'Anna Ärger', '', '089 1', ''),
(2, '1000001', '02', 'Bernd \'B\'', '', '', 'b@x.de');
ALTER TABLE kunden_ansprechpartner AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `bet_ansprechpartner`
-- Locax-Tabelle:               `QRKUND`
--
DROP TABLE IF EXISTS `bet_ansprechpartner`;
CREATE TABLE IF NOT EXISTS `bet_ansprechpartner` (
`id_bet_partner` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(7) DEFAULT NULL,
`lfdnr`  char(2) DEFAULT NULL,
`name`  varchar(60) DEFAULT NULL,
`funktion`  varchar(40) DEFAULT NULL,
`telefon`  varchar(40) DEFAULT NULL,
`email`  varchar(80) DEFAULT NULL,
PRIMARY KEY (`id_bet_partner`),
UNIQUE KEY `unq_bet_ansprechpartner_k1` (`konto`,`lfdnr`),
KEY `bet_ansprechpartner_k2` (`name`)
)
COMMENT='Locax-Quelltabelle: QRKUND'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `bet_ansprechpartner`
--
INSERT INTO `bet_ansprechpartner` (`id_bet_partner`, `konto`, `lfdnr`, `name`, `funktion`, `telefon`, `email` ) VALUES
(1, '5000001', '01', 'Clara', '', '', '');
ALTER TABLE bet_ansprechpartner AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `std_texte`
-- Locax-Tabelle:               `STEXTE`
--
DROP TABLE IF EXISTS `std_texte`;
CREATE TABLE IF NOT EXISTS `std_texte` (
`id_standard_text` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`art`  char(3) DEFAULT NULL,
`kz`  char(3) DEFAULT NULL,
`bez`  varchar(30) DEFAULT NULL,
`bez2`  varchar(40) DEFAULT NULL,
PRIMARY KEY (`id_standard_text`),
UNIQUE KEY `unq_std_texte_k1` (`art`,`kz`)
)
COMMENT='Locax-Quelltabelle: STEXTE'
ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `std_texte`
--
INSERT INTO `std_texte` (`id_standard_text`, `art`, `kz`, `bez`, `bez2` ) VALUES
(1, '', '', '', ''),
(2, 'VAA', '000', 'Auftragsarten', ''),
(3, 'VAA', 'ANG', 'Angebot', ''),
(4, 'VAA', 'GUT', 'Gutschrift', 'VORZ-Rechnung'),
(5, 'ZAZ', 'BAR', 'Bar', 'ART=BEZAHLT');
ALTER TABLE std_texte AUTO_INCREMENT=6;
--
-- Tabellenstruktur für Tabelle `vt_auftraege`
-- Locax-Tabelle:               `VAUFT0`
--
DROP TABLE IF EXISTS `vt_auftraege`;
CREATE TABLE IF NOT EXISTS `vt_auftraege` (
`id_vt_auftrag` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`auftrag`  char(8) DEFAULT NULL,
`auftrart`  char(3) DEFAULT NULL,
`mwstber`  tinyint(1) DEFAULT '0',
`datum`  date DEFAULT NULL,
`sumfaktor`  int(10) DEFAULT '0',
PRIMARY KEY (`id_vt_auftrag`),
UNIQUE KEY `unq_vt_auftraege_k1` (`auftrag`)
)
COMMENT='Locax-Quelltabelle: VAUFT0'
ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_auftraege`
--
INSERT INTO `vt_auftraege` (`id_vt_auftrag`, `auftrag`, `auftrart`, `mwstber`, `datum`, `sumfaktor` ) VALUES
(1, 'A0000001', 'ANG', 1, '2024-03-01', 1),
(2, 'A0000002', 'GUT', 0, '2024-03-02', -1);
ALTER TABLE vt_auftraege AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `PKUND`
-- Locax-Tabelle:               `PKUND`
--
DROP TABLE IF EXISTS `PKUND`;
CREATE TABLE IF NOT EXISTS `PKUND` (
`id_PKUND` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(7) DEFAULT NULL,
`sperrkz`  char(1) DEFAULT NULL,
PRIMARY KEY (`id_PKUND`),
UNIQUE KEY `unq_PKUND_k1` (`konto`)
)
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `PKUND`
--
INSERT INTO `PKUND` (`id_PKUND`, `konto`, `sperrkz` ) VALUES
(1, '1000001', 'X');
ALTER TABLE PKUND AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `KDUPL`
-- Locax-Tabelle:               `KDUPL`
--
DROP TABLE IF EXISTS `KDUPL`;
CREATE TABLE IF NOT EXISTS `KDUPL` (
`id_KDUPL` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_KDUPL`),
UNIQUE KEY `unq_KDUPL_k1` (`name`)
)
ENGINE=InnoDB AUTO_INCREMENT=4 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `KDUPL`
--
INSERT INTO `KDUPL` (`id_KDUPL`, `name` ) VALUES
(1, 'A'),
(2, 'B');
ALTER TABLE KDUPL AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `KUMLT`
-- Locax-Tabelle:               `KUMLT`
--
DROP TABLE IF EXISTS `KUMLT`;
CREATE TABLE IF NOT EXISTS `KUMLT` (
`id_KUMLT` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  varchar(20) DEFAULT NULL,
PRIMARY KEY (`id_KUMLT`),
UNIQUE KEY `unq_KUMLT_k1` (`name`)
)
ENGINE=InnoDB AUTO_INCREMENT=5 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `KUMLT`
--
INSERT INTO `KUMLT` (`id_KUMLT`, `name` ) VALUES
(1, 'Müller'),
(2, 'Meier'),
(3, 'Zander');
ALTER TABLE KUMLT AUTO_INCREMENT=4;
--
-- Tabellenstruktur für Tabelle `KBIG`
-- Locax-Tabelle:               `KBIG`
--
DROP TABLE IF EXISTS `KBIG`;
CREATE TABLE IF NOT EXISTS `KBIG` (
`id_KBIG` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`nr`  int(10) DEFAULT '0',
PRIMARY KEY (`id_KBIG`),
UNIQUE KEY `unq_KBIG_k1` (`nr`)
)
ENGINE=InnoDB AUTO_INCREMENT=202 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `KBIG`
--
INSERT INTO `KBIG` (`id_KBIG`, `nr` ) VALUES
(1, 1),
(2, 2),
(3, 3),
(4, 4),
(5, 5),
(6, 6),
(7, 7),
(8, 8),
(9, 9),
(10, 10),
(11, 11),
(12, 12),
(13, 13),
(14, 14),
(15, 15),
(16, 16),
(17, 17),
(18, 18),
(19, 19),
(20, 20),
(21, 21),
(22, 22),
(23, 23),
(24, 24),
(25, 25),
(26, 26),
(27, 27),
(28, 28),
(29, 29),
(30, 30),
(31, 31),
(32, 32),
(33, 33),
(34, 34),
(35, 35),
(36, 36),
(37, 37),
(38, 38),
(39, 39),
(40, 40),
(41, 41),
(42, 42),
(43, 43),
(44, 44),
(45, 45),
(46, 46),
(47, 47),
(48, 48),
(49, 49),
(50, 50),
(51, 51),
(52, 52),
(53, 53),
(54, 54),
(55, 55),
(56, 56),
(57, 57),
(58, 58),
(59, 59),
(60, 60),
(61, 61),
(62, 62),
(63, 63),
(64, 64),
(65, 65),
(66, 66),
(67, 67),
(68, 68),
(69, 69),
(70, 70),
(71, 71),
(72, 72),
(73, 73),
(74, 74),
(75, 75),
(76, 76),
(77, 77),
(78, 78),
(79, 79),
(80, 80),
(81, 81),
(82, 82),
(83, 83),
(84, 84),
(85, 85),
(86, 86),
(87, 87),
(88, 88),
(89, 89),
(90, 90),
(91, 91),
(92, 92),
(93, 93),
(94, 94),
(95, 95),
(96, 96),
(97, 97),
(98, 98),
(99, 99),
(100, 100),
(101, 101),
(102, 102),
(103, 103),
(104, 104),
(105, 105),
(106, 106),
(107, 107),
(108, 108),
(109, 109),
(110, 110),
(111, 111),
(112, 112),
(113, 113),
(114, 114),
(115, 115),
(116, 116),
(117, 117),
(118, 118),
(119, 119),
(120, 120),
(121, 121),
(122, 122),
(123, 123),
(124, 124),
(125, 125),
(126, 126),
(127, 127),
(128, 128),
(129, 129),
(130, 130),
(131, 131),
(132, 132),
(133, 133),
(134, 134),
(135, 135),
(136, 136),
(137, 137),
(138, 138),
(139, 139),
(140, 140),
(141, 141),
(142, 142),
(143, 143),
(144, 144),
(145, 145),
(146, 146),
(147, 147),
(148, 148),
(149, 149),
(150, 150),
(151, 151),
(152, 152),
(153, 153),
(154, 154),
(155, 155),
(156, 156),
(157, 157),
(158, 158),
(159, 159),
(160, 160),
(161, 161),
(162, 162),
(163, 163),
(164, 164),
(165, 165),
(166, 166),
(167, 167),
(168, 168),
(169, 169),
(170, 170),
(171, 171),
(172, 172),
(173, 173),
(174, 174),
(175, 175),
(176, 176),
(177, 177),
(178, 178),
(179, 179),
(180, 180),
(181, 181),
(182, 182),
(183, 183),
(184, 184),
(185, 185),
(186, 186),
(187, 187),
(188, 188),
(189, 189),
(190, 190),
(191, 191),
(192, 192),
(193, 193),
(194, 194),
(195, 195),
(196, 196),
(197, 197),
(198, 198),
(199, 199),
(200, 200);
INSERT INTO `KBIG` (`id_KBIG`, `nr` ) VALUES
(201, 201);
ALTER TABLE KBIG AUTO_INCREMENT=202;
--
-- Tabellenstruktur für Tabelle `KNOIDX`
-- Locax-Tabelle:               `KNOIDX`
--
DROP TABLE IF EXISTS `KNOIDX`;
CREATE TABLE IF NOT EXISTS `KNOIDX` (
`id_KNOIDX` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
`aktiv`  tinyint(1) DEFAULT '0',
`notiz`  text,
PRIMARY KEY (`id_KNOIDX`)
)
ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `KNOIDX`
--
INSERT INTO `KNOIDX` (`id_KNOIDX`, `name`, `aktiv`, `notiz` ) VALUES
(1, 'x', 1, 'Zeile 1\r\nZeile 2'),
(2, 'x', 0, '');
ALTER TABLE KNOIDX AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `vt_artikel_div_titel`
-- Locax-Tabelle:               `VARTIT`
--
DROP TABLE IF EXISTS `vt_artikel_div_titel`;
CREATE TABLE IF NOT EXISTS `vt_artikel_div_titel` (
`id_vt_artikel_div_titel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
`lfdnr`  char(2) DEFAULT NULL,
`div_titel`  varchar(40) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_div_titel`),
UNIQUE KEY `unq_vt_artikel_div_titel_k1` (`artikelnr`,`lfdnr`),
KEY `vt_artikel_div_titel_k2` (`div_titel`)
)
COMMENT='Locax-Quelltabelle: VARTIT'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_div_titel`
--
INSERT INTO `vt_artikel_div_titel` (`id_vt_artikel_div_titel`, `artikelnr`, `lfdnr`, `div_titel` ) VALUES
(1, 'ART1', '01', 'Sonate');
ALTER TABLE vt_artikel_div_titel AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `werk_stamm`
-- Locax-Tabelle:               `SMAT01`
--
DROP TABLE IF EXISTS `werk_stamm`;
CREATE TABLE IF NOT EXISTS `werk_stamm` (
`id_werk` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`inet_jn`  tinyint(1) DEFAULT '0',
`port_id`  char(10) DEFAULT NULL,
`anl_dat`  date DEFAULT NULL,
`gemanr`  char(10) DEFAULT NULL,
`fassung_nr`  char(3) DEFAULT NULL,
`aend_dat`  date DEFAULT NULL,
PRIMARY KEY (`id_werk`),
UNIQUE KEY `unq_werk_stamm_k1` (`werknr`)
)
COMMENT='alt: inet_jn/true = soll ins Netz neu: internet_sperre Logik umgedreht true bedeutet SPERRE!!!
Locax-Quelltabelle: SMAT01'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_stamm`
--
INSERT INTO `werk_stamm` (`id_werk`, `werknr`, `inet_jn`, `port_id`, `anl_dat`, `gemanr`, `fassung_nr`, `aend_dat` ) VALUES
(1, '', 0, '', NULL, '', '', NULL),
(2, 'W1', 0, 'PC1', '2020-01-01', 'G1', '001', '2023-05-06');
ALTER TABLE werk_stamm AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `werk_gema_nummern`
-- Locax-Tabelle:               `SMATGM`
--
DROP TABLE IF EXISTS `werk_gema_nummern`;
CREATE TABLE IF NOT EXISTS `werk_gema_nummern` (
`id_werk_gema_dbw` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`gemanr`  char(10) DEFAULT NULL,
`fassung_nr`  char(3) DEFAULT NULL,
PRIMARY KEY (`id_werk_gema_dbw`)
)
COMMENT='Locax-Quelltabelle: SMATGM'
ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_gema_nummern`
--
INSERT INTO `werk_gema_nummern` (`id_werk_gema_dbw`, `werknr`, `gemanr`, `fassung_nr` ) VALUES
(1, 'W1', 'G1', '001'),
(2, 'W1', 'G2', '001');
ALTER TABLE werk_gema_nummern AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `vt_artikel_stamm`
-- Locax-Tabelle:               `VARTIK`
--
DROP TABLE IF EXISTS `vt_artikel_stamm`;
CREATE TABLE IF NOT EXISTS `vt_artikel_stamm` (
`id_vt_artikel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
`inet_jn`  tinyint(1) DEFAULT '0',
`h_titel`  varchar(30) DEFAULT NULL,
`aend_dat`  date DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel`),
UNIQUE KEY `unq_vt_artikel_stamm_k1` (`artikelnr`)
)
COMMENT='alt: inet_jn/true = soll ins Netz neu: internet_sperre Logik umgedreht true bedeutet SPERRE!!!
Locax-Quelltabelle: VARTIK'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_stamm`
--
INSERT INTO `vt_artikel_stamm` (`id_vt_artikel`, `artikelnr`, `inet_jn`, `h_titel`, `aend_dat` ) VALUES
(1, '', 0, '', NULL),
(2, 'ART1', 1, 'Titel', '2021-07-01');
ALTER TABLE vt_artikel_stamm AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `werk_beteiligte`
-- Locax-Tabelle:               `RBET`
--
DROP TABLE IF EXISTS `werk_beteiligte`;
CREATE TABLE IF NOT EXISTS `werk_beteiligte` (
`id_werk_beteiligt` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`vtdatum`  date DEFAULT NULL,
`vtablauf`  date DEFAULT NULL,
`vertrdat`  date DEFAULT NULL,
`vertrbis`  date DEFAULT NULL,
`abrechjn`  tinyint(1) DEFAULT '0',
`aend_dat`  date DEFAULT NULL,
PRIMARY KEY (`id_werk_beteiligt`)
)
COMMENT='Locax-Quelltabelle: RBET'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_beteiligte`
--
INSERT INTO `werk_beteiligte` (`id_werk_beteiligt`, `werknr`, `vtdatum`, `vtablauf`, `vertrdat`, `vertrbis`, `abrechjn`, `aend_dat` ) VALUES
(1, 'W1', '2020-01-01', NULL, '2020-01-01', '2030-12-31', 1, '2024-04-04');
ALTER TABLE werk_beteiligte AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `werk_ur_erst_auff`
-- Locax-Tabelle:               `SMATUR`
--
DROP TABLE IF EXISTS `werk_ur_erst_auff`;
CREATE TABLE IF NOT EXISTS `werk_ur_erst_auff` (
`id_werk_ur_erst_auff` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`ur_erst_kz`  tinyint(1) DEFAULT '0',
PRIMARY KEY (`id_werk_ur_erst_auff`)
)
COMMENT='Locax-Quelltabelle: SMATUR'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_ur_erst_auff`
--
INSERT INTO `werk_ur_erst_auff` (`id_werk_ur_erst_auff`, `werknr`, `ur_erst_kz` ) VALUES
(1, 'W1', 1);
ALTER TABLE werk_ur_erst_auff AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `laender_stamm`
-- Locax-Tabelle:               `SLAND`
--
DROP TABLE IF EXISTS `laender_stamm`;
CREATE TABLE IF NOT EXISTS `laender_stamm` (
`id_land` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`ldruck`  tinyint(1) DEFAULT '0',
`eumitgl`  tinyint(1) DEFAULT '0',
`preis`  decimal(10,2) DEFAULT '0',
`menge`  int(10) DEFAULT '0',
PRIMARY KEY (`id_land`)
)
COMMENT='Locax-Quelltabelle: SLAND'
ENGINE=InnoDB AUTO_INCREMENT=3 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `laender_stamm`
--
INSERT INTO `laender_stamm` (`id_land`, `ldruck`, `eumitgl`, `preis`, `menge` ) VALUES
(1, 1, 1, 12.50, 0),
(2, 0, 0, -0.50, 7);
ALTER TABLE laender_stamm AUTO_INCREMENT=3;
--
-- Tabellenstruktur für Tabelle `archiv_werkstamm`
-- Locax-Tabelle:               `NASTAM`
--
DROP TABLE IF EXISTS `archiv_werkstamm`;
CREATE TABLE IF NOT EXISTS `archiv_werkstamm` (
`id_archiv_werk` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`aend_dat`  date DEFAULT NULL,
PRIMARY KEY (`id_archiv_werk`)
)
COMMENT='Locax-Quelltabelle: NASTAM'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `archiv_werkstamm`
--
ALTER TABLE archiv_werkstamm AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_bet_anteile`
-- Locax-Tabelle:               `RBET01`
--
DROP TABLE IF EXISTS `werk_bet_anteile`;
CREATE TABLE IF NOT EXISTS `werk_bet_anteile` (
`id_werk_bet_anteil` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`aend_dat`  date DEFAULT NULL,
PRIMARY KEY (`id_werk_bet_anteil`)
)
COMMENT='Locax-Quelltabelle: RBET01'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_bet_anteile`
--
ALTER TABLE werk_bet_anteile AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `auff_statistik`
-- Locax-Tabelle:               `AUFSTA`
--
DROP TABLE IF EXISTS `auff_statistik`;
CREATE TABLE IF NOT EXISTS `auff_statistik` (
`id_auff_statistik` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`senddat`  date DEFAULT NULL,
`proddat`  date DEFAULT NULL,
PRIMARY KEY (`id_auff_statistik`)
)
COMMENT='Locax-Quelltabelle: AUFSTA'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `auff_statistik`
--
ALTER TABLE auff_statistik AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `besetzung_stimme`
-- Locax-Tabelle:               `BESKZ1`
--
DROP TABLE IF EXISTS `besetzung_stimme`;
CREATE TABLE IF NOT EXISTS `besetzung_stimme` (
`id_besetzung_stimme` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`bes_id`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_besetzung_stimme`)
)
COMMENT='Stimmen einer Standardbesetzung (besetzung_name)
bes_id ist hier keine MySQL-ID sondern der alte Besetzungsschluessel!
Locax-Quelltabelle: BESKZ1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `besetzung_stimme`
--
ALTER TABLE besetzung_stimme AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `besetzung_name`
-- Locax-Tabelle:               `BESKZ0`
--
DROP TABLE IF EXISTS `besetzung_name`;
CREATE TABLE IF NOT EXISTS `besetzung_name` (
`id_besetzung_name` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`bes_id`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_besetzung_name`)
)
COMMENT='Bezeichnung der Standardbesetzung.
Zugehoerige Stimmen in besetzung_stimme.
Locax-Quelltabelle: BESKZ0'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `besetzung_name`
--
ALTER TABLE besetzung_name AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `prod_kost_leihmaterial`
-- Locax-Tabelle:               `PLEIH1`
--
DROP TABLE IF EXISTS `prod_kost_leihmaterial`;
CREATE TABLE IF NOT EXISTS `prod_kost_leihmaterial` (
`id_prod_kost_leihmaterial` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`plkonto`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_prod_kost_leihmaterial`)
)
COMMENT='id_bet_konto bzw. plkonto verweist auf bet_stamm Konto betnr
pauftr verweist auf prod_leihmaterial.pauftr
Locax-Quelltabelle: PLEIH1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `prod_kost_leihmaterial`
--
ALTER TABLE prod_kost_leihmaterial AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `liz_auftraege`
-- Locax-Tabelle:               `RBAUF0`
--
DROP TABLE IF EXISTS `liz_auftraege`;
CREATE TABLE IF NOT EXISTS `liz_auftraege` (
`id_liz_auftrag` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`rgempf`  char(10) DEFAULT NULL,
`hauptauftr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_liz_auftrag`)
)
COMMENT='id_kunde verweist auf kunden_stamm Konto rgempf!
Locax-Quelltabelle: RBAUF0'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `liz_auftraege`
--
ALTER TABLE liz_auftraege AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `liz_auftrag_werke`
-- Locax-Tabelle:               `RBAUF1`
--
DROP TABLE IF EXISTS `liz_auftrag_werke`;
CREATE TABLE IF NOT EXISTS `liz_auftrag_werke` (
`id_liz_auftrag_werke` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`hauptauftr`  char(10) DEFAULT NULL,
`auftr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_liz_auftrag_werke`)
)
COMMENT='Locax-Quelltabelle: RBAUF1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `liz_auftrag_werke`
--
ALTER TABLE liz_auftrag_werke AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `liz_auftrag_werk_pos`
-- Locax-Tabelle:               `RBAUF2`
--
DROP TABLE IF EXISTS `liz_auftrag_werk_pos`;
CREATE TABLE IF NOT EXISTS `liz_auftrag_werk_pos` (
`id_liz_auftrag_werk_pos` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`auftr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_liz_auftrag_werk_pos`)
)
COMMENT='Locax-Quelltabelle: RBAUF2'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `liz_auftrag_werk_pos`
--
ALTER TABLE liz_auftrag_werk_pos AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_bet_dokumente`
-- Locax-Tabelle:               `RBETDK`
--
DROP TABLE IF EXISTS `werk_bet_dokumente`;
CREATE TABLE IF NOT EXISTS `werk_bet_dokumente` (
`id_werk_bet_dokument` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`betnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_bet_dokument`)
)
COMMENT='id_bet_konto verweist auf bet_stamm Konto betnr!
Locax-Quelltabelle: RBETDK'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_bet_dokumente`
--
ALTER TABLE werk_bet_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_filme`
-- Locax-Tabelle:               `RFILME`
--
DROP TABLE IF EXISTS `werk_filme`;
CREATE TABLE IF NOT EXISTS `werk_filme` (
`id_werk_film` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_film`)
)
COMMENT='Locax-Quelltabelle: RFILME'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_filme`
--
ALTER TABLE werk_filme AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `bet_dokumente`
-- Locax-Tabelle:               `RKUDOK`
--
DROP TABLE IF EXISTS `bet_dokumente`;
CREATE TABLE IF NOT EXISTS `bet_dokumente` (
`id_bet_dokument` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_bet_dokument`)
)
COMMENT='Locax-Quelltabelle: RKUDOK'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `bet_dokumente`
--
ALTER TABLE bet_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `bet_pseudonyme`
-- Locax-Tabelle:               `RPSEUD`
--
DROP TABLE IF EXISTS `bet_pseudonyme`;
CREATE TABLE IF NOT EXISTS `bet_pseudonyme` (
`id_bet_pseudonym` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`kompnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_bet_pseudonym`)
)
COMMENT='id_bet_konto verweist auf bet_stamm Konto kompnr!
Locax-Quelltabelle: RPSEUD'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `bet_pseudonyme`
--
ALTER TABLE bet_pseudonyme AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_textanfaenge`
-- Locax-Tabelle:               `RTEXAN`
--
DROP TABLE IF EXISTS `werk_textanfaenge`;
CREATE TABLE IF NOT EXISTS `werk_textanfaenge` (
`id_werk_textanfang` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_textanfang`)
)
COMMENT='Locax-Quelltabelle: RTEXAN'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_textanfaenge`
--
ALTER TABLE werk_textanfaenge AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_editionen`
-- Locax-Tabelle:               `RWKDRU`
--
DROP TABLE IF EXISTS `werk_editionen`;
CREATE TABLE IF NOT EXISTS `werk_editionen` (
`id_werk_edition` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`ednr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_edition`)
)
COMMENT='Locax-Quelltabelle: RWKDRU'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_editionen`
--
INSERT INTO `werk_editionen` (`id_werk_edition`, `werknr`, `ednr` ) VALUES
(1, '', '');
ALTER TABLE werk_editionen AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `editionen_stamm`
-- Locax-Tabelle:               `RWKEDS`
--
DROP TABLE IF EXISTS `editionen_stamm`;
CREATE TABLE IF NOT EXISTS `editionen_stamm` (
`id_edition` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`ednr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_edition`)
)
COMMENT='Locax-Quelltabelle: RWKEDS'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `editionen_stamm`
--
ALTER TABLE editionen_stamm AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `editionen_einzeltitel`
-- Locax-Tabelle:               `RWKETI`
--
DROP TABLE IF EXISTS `editionen_einzeltitel`;
CREATE TABLE IF NOT EXISTS `editionen_einzeltitel` (
`id_edition_einzeltitel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`ednr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_edition_einzeltitel`)
)
COMMENT='Locax-Quelltabelle: RWKETI'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `editionen_einzeltitel`
--
ALTER TABLE editionen_einzeltitel AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_saetze`
-- Locax-Tabelle:               `RWKTIT`
--
DROP TABLE IF EXISTS `werk_saetze`;
CREATE TABLE IF NOT EXISTS `werk_saetze` (
`id_werk_satz` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_satz`)
)
COMMENT='Locax-Quelltabelle: RWKTIT'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_saetze`
--
ALTER TABLE werk_saetze AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `leih_auftraege`
-- Locax-Tabelle:               `SBAUF1`
--
DROP TABLE IF EXISTS `leih_auftraege`;
CREATE TABLE IF NOT EXISTS `leih_auftraege` (
`id_leih_auftrag` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`rgempf`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_leih_auftrag`)
)
COMMENT='id_kunde verweist auf kunden_stamm Konto rgempf!
Locax-Quelltabelle: SBAUF1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `leih_auftraege`
--
ALTER TABLE leih_auftraege AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `kunden_dokumente`
-- Locax-Tabelle:               `SKUDOK`
--
DROP TABLE IF EXISTS `kunden_dokumente`;
CREATE TABLE IF NOT EXISTS `kunden_dokumente` (
`id_kundendok` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_kundendok`)
)
COMMENT='Locax-Quelltabelle: SKUDOK'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `kunden_dokumente`
--
ALTER TABLE kunden_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `leihmaterial_stamm`
-- Locax-Tabelle:               `SMAT02`
--
DROP TABLE IF EXISTS `leihmaterial_stamm`;
CREATE TABLE IF NOT EXISTS `leihmaterial_stamm` (
`id_leihmaterial` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_leihmaterial`)
)
COMMENT='Locax-Quelltabelle: SMAT02'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `leihmaterial_stamm`
--
ALTER TABLE leihmaterial_stamm AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_stimmen`
-- Locax-Tabelle:               `SMAT0S`
--
DROP TABLE IF EXISTS `werk_stimmen`;
CREATE TABLE IF NOT EXISTS `werk_stimmen` (
`id_werk_stimme` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_stimme`)
)
COMMENT='Locax-Quelltabelle: SMAT0S'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_stimmen`
--
ALTER TABLE werk_stimmen AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `bet_zustimmung_p27vgg`
-- Locax-Tabelle:               `SMATAZ`
--
DROP TABLE IF EXISTS `bet_zustimmung_p27vgg`;
CREATE TABLE IF NOT EXISTS `bet_zustimmung_p27vgg` (
`id_zustp27` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`betnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_zustp27`)
)
COMMENT='Protokoll Druck und Eingang Vertraege Urheber Paragraf 27 VGG
Locax-Quelltabelle: SMATAZ'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `bet_zustimmung_p27vgg`
--
ALTER TABLE bet_zustimmung_p27vgg AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_gema_dokumente`
-- Locax-Tabelle:               `SMATDG`
--
DROP TABLE IF EXISTS `werk_gema_dokumente`;
CREATE TABLE IF NOT EXISTS `werk_gema_dokumente` (
`id_werk_gema_dokument` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_gema_dokument`)
)
COMMENT='Locax-Quelltabelle: SMATDG'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_gema_dokumente`
--
ALTER TABLE werk_gema_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_dokumente`
-- Locax-Tabelle:               `SMATDK`
--
DROP TABLE IF EXISTS `werk_dokumente`;
CREATE TABLE IF NOT EXISTS `werk_dokumente` (
`id_werk_dokument` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_dokument`)
)
COMMENT='Locax-Quelltabelle: SMATDK'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_dokumente`
--
ALTER TABLE werk_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_material_dokumente`
-- Locax-Tabelle:               `SMATDM`
--
DROP TABLE IF EXISTS `werk_material_dokumente`;
CREATE TABLE IF NOT EXISTS `werk_material_dokumente` (
`id_werk_material_dokument` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_material_dokument`)
)
COMMENT='Dokumente zum Leihmaterial
Locax-Quelltabelle: SMATDM'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_material_dokumente`
--
ALTER TABLE werk_material_dokumente AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_msales_songcode`
-- Locax-Tabelle:               `SMATSC`
--
DROP TABLE IF EXISTS `werk_msales_songcode`;
CREATE TABLE IF NOT EXISTS `werk_msales_songcode` (
`id_werk_msales_songcode` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_msales_songcode`)
)
COMMENT='Locax-Quelltabelle: SMATSC'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_msales_songcode`
--
ALTER TABLE werk_msales_songcode AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_lektorat_notizen`
-- Locax-Tabelle:               `SMATST`
--
DROP TABLE IF EXISTS `werk_lektorat_notizen`;
CREATE TABLE IF NOT EXISTS `werk_lektorat_notizen` (
`id_werk_lektoratsnotiz` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_lektoratsnotiz`)
)
COMMENT='Locax-Quelltabelle: SMATST'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_lektorat_notizen`
--
ALTER TABLE werk_lektorat_notizen AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_saldenverrechnung`
-- Locax-Tabelle:               `SMATSV`
--
DROP TABLE IF EXISTS `werk_saldenverrechnung`;
CREATE TABLE IF NOT EXISTS `werk_saldenverrechnung` (
`id_werk_saldoverr` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`mainwerknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_saldoverr`)
)
COMMENT='id_werk verweist auf werk_stamm.id_werk fuer mainwerknr!
Locax-Quelltabelle: SMATSV'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_saldenverrechnung`
--
ALTER TABLE werk_saldenverrechnung AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `werk_vgmusik_nummern`
-- Locax-Tabelle:               `SMATVG`
--
DROP TABLE IF EXISTS `werk_vgmusik_nummern`;
CREATE TABLE IF NOT EXISTS `werk_vgmusik_nummern` (
`id_werk_vgmusik_nr` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_werk_vgmusik_nr`)
)
COMMENT='Locax-Quelltabelle: SMATVG'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `werk_vgmusik_nummern`
--
ALTER TABLE werk_vgmusik_nummern AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `prod_leihmaterial`
-- Locax-Tabelle:               `SPRODS`
--
DROP TABLE IF EXISTS `prod_leihmaterial`;
CREATE TABLE IF NOT EXISTS `prod_leihmaterial` (
`id_prod_leihmaterial` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`matempf`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_prod_leihmaterial`)
)
COMMENT='Interne Herstellunsauftraege Leihmaterial ex: SPRODS
Locax-Quelltabelle: SPRODS'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `prod_leihmaterial`
--
ALTER TABLE prod_leihmaterial AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `archiv_tt_titel`
-- Locax-Tabelle:               `TARCE1`
--
DROP TABLE IF EXISTS `archiv_tt_titel`;
CREATE TABLE IF NOT EXISTS `archiv_tt_titel` (
`id_archiv_tt_titel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`werknr`  char(10) DEFAULT NULL,
`katalognr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_archiv_tt_titel`)
)
COMMENT='Locax-Quelltabelle: TARCE1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `archiv_tt_titel`
--
ALTER TABLE archiv_tt_titel AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `archiv_tontraeger`
-- Locax-Tabelle:               `TARCE0`
--
DROP TABLE IF EXISTS `archiv_tontraeger`;
CREATE TABLE IF NOT EXISTS `archiv_tontraeger` (
`id_archiv_tontraeger` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`katalognr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_archiv_tontraeger`)
)
COMMENT='Locax-Quelltabelle: TARCE0'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `archiv_tontraeger`
--
ALTER TABLE archiv_tontraeger AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_katkz`
-- Locax-Tabelle:               `VARKAT`
--
DROP TABLE IF EXISTS `vt_artikel_katkz`;
CREATE TABLE IF NOT EXISTS `vt_artikel_katkz` (
`id_vt_artikel_katkz` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_katkz`)
)
COMMENT='Locax-Quelltabelle: VARKAT'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_katkz`
--
ALTER TABLE vt_artikel_katkz AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_web_katkz`
-- Locax-Tabelle:               `VARKIN`
--
DROP TABLE IF EXISTS `vt_artikel_web_katkz`;
CREATE TABLE IF NOT EXISTS `vt_artikel_web_katkz` (
`id_vt_artikel_web_katkz` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_web_katkz`)
)
COMMENT='Artikel-KatalogKz Zuordung fuer Webshop. Artikel ohne ISMN spaeter nur diese statt vt_idnv_katkz
Locax-Quelltabelle: VARKIN'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_web_katkz`
--
ALTER TABLE vt_artikel_web_katkz AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_tantieme`
-- Locax-Tabelle:               `VARTAU`
--
DROP TABLE IF EXISTS `vt_artikel_tantieme`;
CREATE TABLE IF NOT EXISTS `vt_artikel_tantieme` (
`id_vt_artikel_tantieme` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_tantieme`)
)
COMMENT='Locax-Quelltabelle: VARTAU'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_tantieme`
--
ALTER TABLE vt_artikel_tantieme AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_titelerg`
-- Locax-Tabelle:               `VARTE1`
--
DROP TABLE IF EXISTS `vt_artikel_titelerg`;
CREATE TABLE IF NOT EXISTS `vt_artikel_titelerg` (
`id_vt_artikel_titelerg` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_titelerg`)
)
COMMENT='Titelergaenzung zu Artikeln ohne ISMN
Locax-Quelltabelle: VARTE1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_titelerg`
--
ALTER TABLE vt_artikel_titelerg AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_einzeltitel`
-- Locax-Tabelle:               `VARTE2`
--
DROP TABLE IF EXISTS `vt_artikel_einzeltitel`;
CREATE TABLE IF NOT EXISTS `vt_artikel_einzeltitel` (
`id_vt_artikel_titelerg` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_titelerg`)
)
COMMENT='Einzeltitel bei Artikeln ohne ISMN
Locax-Quelltabelle: VARTE2'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_einzeltitel`
--
ALTER TABLE vt_artikel_einzeltitel AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_auftraege_positionen`
-- Locax-Tabelle:               `VAUFT1`
--
DROP TABLE IF EXISTS `vt_auftraege_positionen`;
CREATE TABLE IF NOT EXISTS `vt_auftraege_positionen` (
`id_vt_auftrag_position` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`auftrag`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_auftrag_position`)
)
COMMENT='Locax-Quelltabelle: VAUFT1'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_auftraege_positionen`
--
ALTER TABLE vt_auftraege_positionen AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_auftraege_frmdruck`
-- Locax-Tabelle:               `VAUFTF`
--
DROP TABLE IF EXISTS `vt_auftraege_frmdruck`;
CREATE TABLE IF NOT EXISTS `vt_auftraege_frmdruck` (
`id_vt_auftrag_frmdruck` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`auftrag`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_auftrag_frmdruck`)
)
COMMENT='Locax-Quelltabelle: VAUFTF'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_auftraege_frmdruck`
--
ALTER TABLE vt_auftraege_frmdruck AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `vt_artikel_verknappung`
-- Locax-Tabelle:               `VKNAPP`
--
DROP TABLE IF EXISTS `vt_artikel_verknappung`;
CREATE TABLE IF NOT EXISTS `vt_artikel_verknappung` (
`id_vt_artikel_knapp` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`artikelnr`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_artikel_knapp`)
)
COMMENT='Locax-Quelltabelle: VKNAPP'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_artikel_verknappung`
--
ALTER TABLE vt_artikel_verknappung AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `kunden_wkz`
-- Locax-Tabelle:               `WRBKKZ`
--
DROP TABLE IF EXISTS `kunden_wkz`;
CREATE TABLE IF NOT EXISTS `kunden_wkz` (
`id_kunde_wkz` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`konto`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_kunde_wkz`)
)
COMMENT='Locax-Quelltabelle: WRBKKZ'
ENGINE=InnoDB AUTO_INCREMENT=1 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `kunden_wkz`
--
ALTER TABLE kunden_wkz AUTO_INCREMENT=1;
--
-- Tabellenstruktur für Tabelle `msales_protokoll`
-- Locax-Tabelle:               `EXPROT`
--
DROP TABLE IF EXISTS `msales_protokoll`;
CREATE TABLE IF NOT EXISTS `msales_protokoll` (
`id_msales_protokoll` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_msales_protokoll`)
)
COMMENT='Locax-Quelltabelle: EXPROT'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `msales_protokoll`
--
INSERT INTO `msales_protokoll` (`id_msales_protokoll`, `name` ) VALUES
(1, 'alt EXPROT');
ALTER TABLE msales_protokoll AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `msales_territories`
-- Locax-Tabelle:               `EXTERR`
--
DROP TABLE IF EXISTS `msales_territories`;
CREATE TABLE IF NOT EXISTS `msales_territories` (
`id_msales_territory` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_msales_territory`)
)
COMMENT='Locax-Quelltabelle: EXTERR'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `msales_territories`
--
INSERT INTO `msales_territories` (`id_msales_territory`, `name` ) VALUES
(1, 'alt EXTERR');
ALTER TABLE msales_territories AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `msales_textanfaenge`
-- Locax-Tabelle:               `EXTXAN`
--
DROP TABLE IF EXISTS `msales_textanfaenge`;
CREATE TABLE IF NOT EXISTS `msales_textanfaenge` (
`id_msales_textanfange` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_msales_textanfange`)
)
COMMENT='Locax-Quelltabelle: EXTXAN'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `msales_textanfaenge`
--
INSERT INTO `msales_textanfaenge` (`id_msales_textanfange`, `name` ) VALUES
(1, 'alt EXTXAN');
ALTER TABLE msales_textanfaenge AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `msales_werke`
-- Locax-Tabelle:               `EXWERK`
--
DROP TABLE IF EXISTS `msales_werke`;
CREATE TABLE IF NOT EXISTS `msales_werke` (
`id_msales_werk` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_msales_werk`)
)
COMMENT='Locax-Quelltabelle: EXWERK'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `msales_werke`
--
INSERT INTO `msales_werke` (`id_msales_werk`, `name` ) VALUES
(1, 'alt EXWERK');
ALTER TABLE msales_werke AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `gema_importe`
-- Locax-Tabelle:               `GEMAIN`
--
DROP TABLE IF EXISTS `gema_importe`;
CREATE TABLE IF NOT EXISTS `gema_importe` (
`id_gema_import` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_gema_import`)
)
COMMENT='Locax-Quelltabelle: GEMAIN'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `gema_importe`
--
INSERT INTO `gema_importe` (`id_gema_import`, `name` ) VALUES
(1, 'alt GEMAIN');
ALTER TABLE gema_importe AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `vt_archiv_auftraege`
-- Locax-Tabelle:               `XAUFT0`
--
DROP TABLE IF EXISTS `vt_archiv_auftraege`;
CREATE TABLE IF NOT EXISTS `vt_archiv_auftraege` (
`id_vt_archiv_auftrag` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_archiv_auftrag`)
)
COMMENT='Locax-Quelltabelle: XAUFT0'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_archiv_auftraege`
--
INSERT INTO `vt_archiv_auftraege` (`id_vt_archiv_auftrag`, `name` ) VALUES
(1, 'alt XAUFT0');
ALTER TABLE vt_archiv_auftraege AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `vt_archiv_positionen`
-- Locax-Tabelle:               `XAUFT1`
--
DROP TABLE IF EXISTS `vt_archiv_positionen`;
CREATE TABLE IF NOT EXISTS `vt_archiv_positionen` (
`id_vt_archiv_position` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_archiv_position`)
)
COMMENT='Locax-Quelltabelle: XAUFT1'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_archiv_positionen`
--
INSERT INTO `vt_archiv_positionen` (`id_vt_archiv_position`, `name` ) VALUES
(1, 'alt XAUFT1');
ALTER TABLE vt_archiv_positionen AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `vt_archiv_vormerker`
-- Locax-Tabelle:               `XORMER`
--
DROP TABLE IF EXISTS `vt_archiv_vormerker`;
CREATE TABLE IF NOT EXISTS `vt_archiv_vormerker` (
`id_vt_archiv_vormerker` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_archiv_vormerker`)
)
COMMENT='Locax-Quelltabelle: XORMER'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_archiv_vormerker`
--
INSERT INTO `vt_archiv_vormerker` (`id_vt_archiv_vormerker`, `name` ) VALUES
(1, 'alt XORMER');
ALTER TABLE vt_archiv_vormerker AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `vt_archiv_stat_einzel`
-- Locax-Tabelle:               `XSTATE`
--
DROP TABLE IF EXISTS `vt_archiv_stat_einzel`;
CREATE TABLE IF NOT EXISTS `vt_archiv_stat_einzel` (
`id_vt_archiv_stat_einzel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_vt_archiv_stat_einzel`)
)
COMMENT='Locax-Quelltabelle: XSTATE'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `vt_archiv_stat_einzel`
--
INSERT INTO `vt_archiv_stat_einzel` (`id_vt_archiv_stat_einzel`, `name` ) VALUES
(1, 'alt XSTATE');
ALTER TABLE vt_archiv_stat_einzel AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_alttitel`
-- Locax-Tabelle:               `CWRALT`
--
DROP TABLE IF EXISTS `cwr_alttitel`;
CREATE TABLE IF NOT EXISTS `cwr_alttitel` (
`id_cwr_alttitel` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_alttitel`)
)
COMMENT='Locax-Quelltabelle: CWRALT'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_alttitel`
--
INSERT INTO `cwr_alttitel` (`id_cwr_alttitel`, `name` ) VALUES
(1, 'alt CWRALT');
ALTER TABLE cwr_alttitel AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_composite`
-- Locax-Tabelle:               `CWRCOM`
--
DROP TABLE IF EXISTS `cwr_composite`;
CREATE TABLE IF NOT EXISTS `cwr_composite` (
`id_cwr_composite` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_composite`)
)
COMMENT='Locax-Quelltabelle: CWRCOM'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_composite`
--
INSERT INTO `cwr_composite` (`id_cwr_composite`, `name` ) VALUES
(1, 'alt CWRCOM');
ALTER TABLE cwr_composite AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_identno`
-- Locax-Tabelle:               `CWRIDN`
--
DROP TABLE IF EXISTS `cwr_identno`;
CREATE TABLE IF NOT EXISTS `cwr_identno` (
`id_cwr_identno` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_identno`)
)
COMMENT='Locax-Quelltabelle: CWRIDN'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_identno`
--
INSERT INTO `cwr_identno` (`id_cwr_identno`, `name` ) VALUES
(1, 'alt CWRIDN');
ALTER TABLE cwr_identno AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_werk_instr`
-- Locax-Tabelle:               `CWRIND`
--
DROP TABLE IF EXISTS `cwr_werk_instr`;
CREATE TABLE IF NOT EXISTS `cwr_werk_instr` (
`id_cwr_werk_instr` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_werk_instr`)
)
COMMENT='Locax-Quelltabelle: CWRIND'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_werk_instr`
--
INSERT INTO `cwr_werk_instr` (`id_cwr_werk_instr`, `name` ) VALUES
(1, 'alt CWRIND');
ALTER TABLE cwr_werk_instr AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_lookup`
-- Locax-Tabelle:               `CWRLUP`
--
DROP TABLE IF EXISTS `cwr_lookup`;
CREATE TABLE IF NOT EXISTS `cwr_lookup` (
`id_cwr_lookup` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_lookup`)
)
COMMENT='Locax-Quelltabelle: CWRLUP'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_lookup`
--
INSERT INTO `cwr_lookup` (`id_cwr_lookup`, `name` ) VALUES
(1, 'alt CWRLUP');
ALTER TABLE cwr_lookup AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_verlage`
-- Locax-Tabelle:               `CWROVL`
--
DROP TABLE IF EXISTS `cwr_verlage`;
CREATE TABLE IF NOT EXISTS `cwr_verlage` (
`id_cwr_verlage` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_verlage`)
)
COMMENT='Locax-Quelltabelle: CWROVL'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_verlage`
--
INSERT INTO `cwr_verlage` (`id_cwr_verlage`, `name` ) VALUES
(1, 'alt CWROVL');
ALTER TABLE cwr_verlage AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_performer`
-- Locax-Tabelle:               `CWRPER`
--
DROP TABLE IF EXISTS `cwr_performer`;
CREATE TABLE IF NOT EXISTS `cwr_performer` (
`id_cwr_performer` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_performer`)
)
COMMENT='Locax-Quelltabelle: CWRPER'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_performer`
--
INSERT INTO `cwr_performer` (`id_cwr_performer`, `name` ) VALUES
(1, 'alt CWRPER');
ALTER TABLE cwr_performer AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_records`
-- Locax-Tabelle:               `CWRREC`
--
DROP TABLE IF EXISTS `cwr_records`;
CREATE TABLE IF NOT EXISTS `cwr_records` (
`id_cwr_records` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_records`)
)
COMMENT='Locax-Quelltabelle: CWRREC'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_records`
--
INSERT INTO `cwr_records` (`id_cwr_records`, `name` ) VALUES
(1, 'alt CWRREC');
ALTER TABLE cwr_records AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_territory`
-- Locax-Tabelle:               `CWRTER`
--
DROP TABLE IF EXISTS `cwr_territory`;
CREATE TABLE IF NOT EXISTS `cwr_territory` (
`id_cwr_territory` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_territory`)
)
COMMENT='Locax-Quelltabelle: CWRTER'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_territory`
--
INSERT INTO `cwr_territory` (`id_cwr_territory`, `name` ) VALUES
(1, 'alt CWRTER');
ALTER TABLE cwr_territory AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_urheber`
-- Locax-Tabelle:               `CWRURH`
--
DROP TABLE IF EXISTS `cwr_urheber`;
CREATE TABLE IF NOT EXISTS `cwr_urheber` (
`id_cwr_urheber` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_urheber`)
)
COMMENT='Locax-Quelltabelle: CWRURH'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_urheber`
--
INSERT INTO `cwr_urheber` (`id_cwr_urheber`, `name` ) VALUES
(1, 'alt CWRURH');
ALTER TABLE cwr_urheber AUTO_INCREMENT=2;
--
-- Tabellenstruktur für Tabelle `cwr_werkstamm`
-- Locax-Tabelle:               `CWRWRK`
--
DROP TABLE IF EXISTS `cwr_werkstamm`;
CREATE TABLE IF NOT EXISTS `cwr_werkstamm` (
`id_cwr_werkstamm` int(10) unsigned NOT NULL AUTO_INCREMENT,
`zeitstempel` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
`name`  char(10) DEFAULT NULL,
PRIMARY KEY (`id_cwr_werkstamm`)
)
COMMENT='Locax-Quelltabelle: CWRWRK'
ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=latin1 COLLATE latin1_german2_ci;
--
-- Daten für Tabelle `cwr_werkstamm`
--
INSERT INTO `cwr_werkstamm` (`id_cwr_werkstamm`, `name` ) VALUES
(1, 'alt CWRWRK');
ALTER TABLE cwr_werkstamm AUTO_INCREMENT=2;
SET SESSION sql_mode = "NO_AUTO_VALUE_ON_ZERO";
ALTER TABLE `besetzung_stimme`
ADD COLUMN `id_besetzung_name` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `besetzung_stimme`
ADD INDEX `idx_id_besetzung_name` (`id_besetzung_name`);
update besetzung_stimme set id_besetzung_name = (select min(id_besetzung_name) from besetzung_name where bes_id = besetzung_stimme.bes_id);
ALTER TABLE `besetzung_stimme`
ADD CONSTRAINT `FK_besetzung_stimme_besetzung_name` FOREIGN KEY (`id_besetzung_name`) REFERENCES `besetzung_name` (`id_besetzung_name`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `prod_kost_leihmaterial`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `prod_kost_leihmaterial`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update prod_kost_leihmaterial set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = prod_kost_leihmaterial.plkonto);
ALTER TABLE `prod_kost_leihmaterial`
ADD CONSTRAINT `FK_prod_kost_leihmaterial_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `liz_auftraege`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `liz_auftraege`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update liz_auftraege set id_kunde = (select min(id_kunde) from kunden_stamm where konto = liz_auftraege.rgempf);
ALTER TABLE `liz_auftraege`
ADD CONSTRAINT `FK_liz_auftraege_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `liz_auftrag_werke`
ADD COLUMN `id_liz_auftrag` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `liz_auftrag_werke`
ADD INDEX `idx_id_liz_auftrag` (`id_liz_auftrag`);
update liz_auftrag_werke set id_liz_auftrag = (select min(id_liz_auftrag) from liz_auftraege where hauptauftr = liz_auftrag_werke.hauptauftr);
ALTER TABLE `liz_auftrag_werke`
ADD CONSTRAINT `FK_liz_auftrag_werke_liz_auftraege` FOREIGN KEY (`id_liz_auftrag`) REFERENCES `liz_auftraege` (`id_liz_auftrag`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `liz_auftrag_werk_pos`
ADD COLUMN `id_liz_auftrag_werke` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `liz_auftrag_werk_pos`
ADD INDEX `idx_id_liz_auftrag_werke` (`id_liz_auftrag_werke`);
update liz_auftrag_werk_pos set id_liz_auftrag_werke = (select min(id_liz_auftrag_werke) from liz_auftrag_werke where auftr = liz_auftrag_werk_pos.auftr);
ALTER TABLE `liz_auftrag_werk_pos`
ADD CONSTRAINT `FK_liz_auftrag_werk_pos_liz_auftrag_werke` FOREIGN KEY (`id_liz_auftrag_werke`) REFERENCES `liz_auftrag_werke` (`id_liz_auftrag_werke`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_beteiligte`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_beteiligte`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_beteiligte set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_beteiligte.werknr);
ALTER TABLE `werk_beteiligte`
ADD CONSTRAINT `FK_werk_beteiligte_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_bet_dokumente`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_bet_dokumente`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update werk_bet_dokumente set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = werk_bet_dokumente.betnr);
ALTER TABLE `werk_bet_dokumente`
ADD CONSTRAINT `FK_werk_bet_dokumente_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_filme`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_filme`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_filme set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_filme.werknr);
ALTER TABLE `werk_filme`
ADD CONSTRAINT `FK_werk_filme_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `bet_dokumente`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `bet_dokumente`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update bet_dokumente set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = bet_dokumente.konto);
ALTER TABLE `bet_dokumente`
ADD CONSTRAINT `FK_bet_dokumente_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `bet_pseudonyme`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `bet_pseudonyme`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update bet_pseudonyme set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = bet_pseudonyme.kompnr);
ALTER TABLE `bet_pseudonyme`
ADD CONSTRAINT `FK_bet_pseudonyme_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_textanfaenge`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_textanfaenge`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_textanfaenge set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_textanfaenge.werknr);
ALTER TABLE `werk_textanfaenge`
ADD CONSTRAINT `FK_werk_textanfaenge_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_editionen`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_editionen`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_editionen set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_editionen.werknr);
ALTER TABLE `werk_editionen`
ADD CONSTRAINT `FK_werk_editionen_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_editionen`
ADD COLUMN `id_edition` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_editionen`
ADD INDEX `idx_id_edition` (`id_edition`);
update werk_editionen set id_edition = (select min(id_edition) from editionen_stamm where ednr = werk_editionen.ednr);
ALTER TABLE `werk_editionen`
ADD CONSTRAINT `FK_werk_editionen_editionen_stamm` FOREIGN KEY (`id_edition`) REFERENCES `editionen_stamm` (`id_edition`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `editionen_einzeltitel`
ADD COLUMN `id_edition` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `editionen_einzeltitel`
ADD INDEX `idx_id_edition` (`id_edition`);
update editionen_einzeltitel set id_edition = (select min(id_edition) from editionen_stamm where ednr = editionen_einzeltitel.ednr);
ALTER TABLE `editionen_einzeltitel`
ADD CONSTRAINT `FK_editionen_einzeltitel_editionen_stamm` FOREIGN KEY (`id_edition`) REFERENCES `editionen_stamm` (`id_edition`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_saetze`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_saetze`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_saetze set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_saetze.werknr);
ALTER TABLE `werk_saetze`
ADD CONSTRAINT `FK_werk_saetze_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `leih_auftraege`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `leih_auftraege`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update leih_auftraege set id_kunde = (select min(id_kunde) from kunden_stamm where konto = leih_auftraege.rgempf);
ALTER TABLE `leih_auftraege`
ADD CONSTRAINT `FK_leih_auftraege_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `kunden_dokumente`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `kunden_dokumente`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update kunden_dokumente set id_kunde = (select min(id_kunde) from kunden_stamm where konto = kunden_dokumente.konto);
ALTER TABLE `kunden_dokumente`
ADD CONSTRAINT `FK_kunden_dokumente_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `leihmaterial_stamm`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `leihmaterial_stamm`
ADD INDEX `idx_id_werk` (`id_werk`);
update leihmaterial_stamm set id_werk = (select min(id_werk) from werk_stamm where werknr = leihmaterial_stamm.werknr);
ALTER TABLE `leihmaterial_stamm`
ADD CONSTRAINT `FK_leihmaterial_stamm_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_stimmen`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_stimmen`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_stimmen set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_stimmen.werknr);
ALTER TABLE `werk_stimmen`
ADD CONSTRAINT `FK_werk_stimmen_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `bet_zustimmung_p27vgg`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `bet_zustimmung_p27vgg`
ADD INDEX `idx_id_werk` (`id_werk`);
update bet_zustimmung_p27vgg set id_werk = (select min(id_werk) from werk_stamm where werknr = bet_zustimmung_p27vgg.werknr);
ALTER TABLE `bet_zustimmung_p27vgg`
ADD CONSTRAINT `FK_bet_zustimmung_p27vgg_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `bet_zustimmung_p27vgg`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `bet_zustimmung_p27vgg`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update bet_zustimmung_p27vgg set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = bet_zustimmung_p27vgg.betnr);
ALTER TABLE `bet_zustimmung_p27vgg`
ADD CONSTRAINT `FK_bet_zustimmung_p27vgg_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_gema_dokumente`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_gema_dokumente`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_gema_dokumente set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_gema_dokumente.werknr);
ALTER TABLE `werk_gema_dokumente`
ADD CONSTRAINT `FK_werk_gema_dokumente_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_dokumente`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_dokumente`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_dokumente set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_dokumente.werknr);
ALTER TABLE `werk_dokumente`
ADD CONSTRAINT `FK_werk_dokumente_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_material_dokumente`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_material_dokumente`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_material_dokumente set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_material_dokumente.werknr);
ALTER TABLE `werk_material_dokumente`
ADD CONSTRAINT `FK_werk_material_dokumente_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_gema_nummern`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_gema_nummern`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_gema_nummern set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_gema_nummern.werknr);
ALTER TABLE `werk_gema_nummern`
ADD CONSTRAINT `FK_werk_gema_nummern_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_msales_songcode`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_msales_songcode`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_msales_songcode set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_msales_songcode.werknr);
ALTER TABLE `werk_msales_songcode`
ADD CONSTRAINT `FK_werk_msales_songcode_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_lektorat_notizen`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_lektorat_notizen`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_lektorat_notizen set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_lektorat_notizen.werknr);
ALTER TABLE `werk_lektorat_notizen`
ADD CONSTRAINT `FK_werk_lektorat_notizen_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_saldenverrechnung`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_saldenverrechnung`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_saldenverrechnung set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_saldenverrechnung.mainwerknr);
ALTER TABLE `werk_saldenverrechnung`
ADD CONSTRAINT `FK_werk_saldenverrechnung_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_ur_erst_auff`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_ur_erst_auff`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_ur_erst_auff set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_ur_erst_auff.werknr);
ALTER TABLE `werk_ur_erst_auff`
ADD CONSTRAINT `FK_werk_ur_erst_auff_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `werk_vgmusik_nummern`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `werk_vgmusik_nummern`
ADD INDEX `idx_id_werk` (`id_werk`);
update werk_vgmusik_nummern set id_werk = (select min(id_werk) from werk_stamm where werknr = werk_vgmusik_nummern.werknr);
ALTER TABLE `werk_vgmusik_nummern`
ADD CONSTRAINT `FK_werk_vgmusik_nummern_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `prod_leihmaterial`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `prod_leihmaterial`
ADD INDEX `idx_id_werk` (`id_werk`);
update prod_leihmaterial set id_werk = (select min(id_werk) from werk_stamm where werknr = prod_leihmaterial.werknr);
ALTER TABLE `prod_leihmaterial`
ADD CONSTRAINT `FK_prod_leihmaterial_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `prod_leihmaterial`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `prod_leihmaterial`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update prod_leihmaterial set id_kunde = (select min(id_kunde) from kunden_stamm where konto = prod_leihmaterial.matempf);
ALTER TABLE `prod_leihmaterial`
ADD CONSTRAINT `FK_prod_leihmaterial_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `archiv_tt_titel`
ADD COLUMN `id_werk` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `archiv_tt_titel`
ADD INDEX `idx_id_werk` (`id_werk`);
update archiv_tt_titel set id_werk = (select min(id_werk) from werk_stamm where werknr = archiv_tt_titel.werknr);
ALTER TABLE `archiv_tt_titel`
ADD CONSTRAINT `FK_archiv_tt_titel_werk_stamm` FOREIGN KEY (`id_werk`) REFERENCES `werk_stamm` (`id_werk`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `archiv_tt_titel`
ADD COLUMN `id_archiv_tontraeger` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `archiv_tt_titel`
ADD INDEX `idx_id_archiv_tontraeger` (`id_archiv_tontraeger`);
update archiv_tt_titel set id_archiv_tontraeger = (select min(id_archiv_tontraeger) from archiv_tontraeger where katalognr = archiv_tt_titel.katalognr);
ALTER TABLE `archiv_tt_titel`
ADD CONSTRAINT `FK_archiv_tt_titel_archiv_tontraeger` FOREIGN KEY (`id_archiv_tontraeger`) REFERENCES `archiv_tontraeger` (`id_archiv_tontraeger`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_katkz`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_katkz`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_katkz set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_katkz.artikelnr);
ALTER TABLE `vt_artikel_katkz`
ADD CONSTRAINT `FK_vt_artikel_katkz_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_web_katkz`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_web_katkz`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_web_katkz set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_web_katkz.artikelnr);
ALTER TABLE `vt_artikel_web_katkz`
ADD CONSTRAINT `FK_vt_artikel_web_katkz_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_tantieme`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_tantieme`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_tantieme set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_tantieme.artikelnr);
ALTER TABLE `vt_artikel_tantieme`
ADD CONSTRAINT `FK_vt_artikel_tantieme_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_div_titel`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_div_titel`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_div_titel set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_div_titel.artikelnr);
ALTER TABLE `vt_artikel_div_titel`
ADD CONSTRAINT `FK_vt_artikel_div_titel_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_titelerg`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_titelerg`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_titelerg set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_titelerg.artikelnr);
ALTER TABLE `vt_artikel_titelerg`
ADD CONSTRAINT `FK_vt_artikel_titelerg_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_einzeltitel`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_einzeltitel`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_einzeltitel set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_einzeltitel.artikelnr);
ALTER TABLE `vt_artikel_einzeltitel`
ADD CONSTRAINT `FK_vt_artikel_einzeltitel_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_auftraege_positionen`
ADD COLUMN `id_vt_auftrag` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_auftraege_positionen`
ADD INDEX `idx_id_vt_auftrag` (`id_vt_auftrag`);
update vt_auftraege_positionen set id_vt_auftrag = (select min(id_vt_auftrag) from vt_auftraege where auftrag = vt_auftraege_positionen.auftrag);
ALTER TABLE `vt_auftraege_positionen`
ADD CONSTRAINT `FK_vt_auftraege_positionen_vt_auftraege` FOREIGN KEY (`id_vt_auftrag`) REFERENCES `vt_auftraege` (`id_vt_auftrag`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_auftraege_frmdruck`
ADD COLUMN `id_vt_auftrag` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_auftraege_frmdruck`
ADD INDEX `idx_id_vt_auftrag` (`id_vt_auftrag`);
update vt_auftraege_frmdruck set id_vt_auftrag = (select min(id_vt_auftrag) from vt_auftraege where auftrag = vt_auftraege_frmdruck.auftrag);
ALTER TABLE `vt_auftraege_frmdruck`
ADD CONSTRAINT `FK_vt_auftraege_frmdruck_vt_auftraege` FOREIGN KEY (`id_vt_auftrag`) REFERENCES `vt_auftraege` (`id_vt_auftrag`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `vt_artikel_verknappung`
ADD COLUMN `id_vt_artikel` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `vt_artikel_verknappung`
ADD INDEX `idx_id_vt_artikel` (`id_vt_artikel`);
update vt_artikel_verknappung set id_vt_artikel = (select min(id_vt_artikel) from vt_artikel_stamm where artikelnr = vt_artikel_verknappung.artikelnr);
ALTER TABLE `vt_artikel_verknappung`
ADD CONSTRAINT `FK_vt_artikel_verknappung_vt_artikel_stamm` FOREIGN KEY (`id_vt_artikel`) REFERENCES `vt_artikel_stamm` (`id_vt_artikel`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `kunden_wkz`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `kunden_wkz`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update kunden_wkz set id_kunde = (select min(id_kunde) from kunden_stamm where konto = kunden_wkz.konto);
ALTER TABLE `kunden_wkz`
ADD CONSTRAINT `FK_kunden_wkz_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `bet_ansprechpartner`
ADD COLUMN `id_bet_konto` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `bet_ansprechpartner`
ADD INDEX `idx_id_bet_konto` (`id_bet_konto`);
update bet_ansprechpartner set id_bet_konto = (select min(id_bet_konto) from bet_stamm where konto = bet_ansprechpartner.konto);
ALTER TABLE `bet_ansprechpartner`
ADD CONSTRAINT `FK_bet_ansprechpartner_bet_stamm` FOREIGN KEY (`id_bet_konto`) REFERENCES `bet_stamm` (`id_bet_konto`) ON UPDATE NO ACTION ON DELETE NO ACTION;
ALTER TABLE `kunden_ansprechpartner`
ADD COLUMN `id_kunde` INT(10) UNSIGNED NOT NULL DEFAULT '0' AFTER `zeitstempel`;
ALTER TABLE `kunden_ansprechpartner`
ADD INDEX `idx_id_kunde` (`id_kunde`);
update kunden_ansprechpartner set id_kunde = (select min(id_kunde) from kunden_stamm where konto = kunden_ansprechpartner.konto);
ALTER TABLE `kunden_ansprechpartner`
ADD CONSTRAINT `FK_kunden_ansprechpartner_kunden_stamm` FOREIGN KEY (`id_kunde`) REFERENCES `kunden_stamm` (`id_kunde`) ON UPDATE NO ACTION ON DELETE NO ACTION;
SET SESSION sql_mode = "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO";
update bet_stamm set zeitstempel = aenddat;
ALTER TABLE bet_stamm DROP COLUMN aenddat;
update kunden_stamm set zeitstempel = aenddat;
ALTER TABLE kunden_stamm DROP COLUMN aenddat;
update archiv_werkstamm set zeitstempel = aend_dat;
ALTER TABLE archiv_werkstamm DROP COLUMN aend_dat;
update werk_beteiligte set zeitstempel = aend_dat;
ALTER TABLE werk_beteiligte DROP COLUMN aend_dat;
update werk_bet_anteile set zeitstempel = aend_dat;
ALTER TABLE werk_bet_anteile DROP COLUMN aend_dat;
update werk_stamm set zeitstempel = aend_dat;
ALTER TABLE werk_stamm DROP COLUMN aend_dat;
update vt_artikel_stamm set zeitstempel = aend_dat;
ALTER TABLE vt_artikel_stamm DROP COLUMN aend_dat;
ALTER TABLE vt_artikel_stamm DROP COLUMN h_titel;
ALTER TABLE kunden_stamm DROP COLUMN apartner;
ALTER TABLE bet_stamm DROP COLUMN apartner;
ALTER TABLE auff_statistik DROP COLUMN senddat;
ALTER TABLE auff_statistik DROP COLUMN proddat;
/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;
/*!40101 SET NAMES utf8 */;
/*!50503 SET NAMES utf8mb4 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;

-- Exportiere Struktur von Tabelle juvtest.system
DROP TABLE IF EXISTS `system`;
CREATE TABLE IF NOT EXISTS `system` (
  `trigger_count` int(11) DEFAULT '0'
) ENGINE=InnoDB DEFAULT CHARSET=utf8 COLLATE=utf8_bin;

-- Exportiere Daten aus Tabelle juvtest.system: ~0 rows (ungefaehr)
/*!40000 ALTER TABLE `system` DISABLE KEYS */;
INSERT INTO `system` (`trigger_count`) VALUES
   (0);
/*!40000 ALTER TABLE `system` ENABLE KEYS */;

-- Exportiere Struktur von Tabelle juvtest.system_satzsperren
DROP TABLE IF EXISTS `system_satzsperren`;
CREATE TABLE IF NOT EXISTS `system_satzsperren` (
  `id_satzsperre` int(11) unsigned NOT NULL AUTO_INCREMENT,
  `sys_bearbeitet` timestamp NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `tabelle` varchar(64) COLLATE latin1_german2_ci DEFAULT NULL,
  `id_datensatz` int(11) unsigned DEFAULT NULL COMMENT 'PS des Datensatzes der gesperrten Tabelle',
  `sperrinfo` varchar(64) COLLATE latin1_german2_ci DEFAULT NULL,
  PRIMARY KEY (`id_satzsperre`),
  KEY `IX_SATZSPERRE` (`tabelle`,`id_datensatz`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_german2_ci;

DROP TABLE IF EXISTS `system_ereignisprotokoll`;
CREATE TABLE `system_ereignisprotokoll` (
   `id_sys_ereignisprotokoll` INT(10) UNSIGNED NOT NULL AUTO_INCREMENT,
   `ereignis` VARCHAR(64) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',
   `beginn` DATETIME NULL DEFAULT NULL,
   `ende` DATETIME NULL DEFAULT NULL,
   `status` INT(11) NULL DEFAULT '0',
   `name_tabelle` VARCHAR(64) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',
   `id_tabelle` INT(11) NULL DEFAULT '0',
   `meldung` VARCHAR(512) NULL DEFAULT NULL COLLATE 'latin1_german2_ci',
   INDEX `IX_SYS_ID_EREIGNIS` (`id_sys_ereignisprotokoll`),
   INDEX `IX_SYS_EREIGNIS` (`ereignis`)
)
COLLATE='latin1_german2_ci'
ENGINE=InnoDB;


-- Exportiere Struktur von Prozedur juvtest.SystemCheckTriggerState
DROP PROCEDURE IF EXISTS `SystemCheckTriggerState`;
DELIMITER //
CREATE DEFINER=CURRENT_USER PROCEDURE `SystemCheckTriggerState`(
   IN `p_dbname` VARCHAR(50)
)
BEGIN
/*
Prueft die aktuelle Triggeranzahl gegen die in der system-Tabelle gespeicherte Anzahl.
Bei Nicht-Uebereinstimmung wird ein Fehler ausgeloest.
*/
declare expected int default 0;
declare existing int default 0;
declare DB varchar(64);

select database() into db;
select count(*) into existing from information_schema.TRIGGERS where TRIGGER_SCHEMA=DB;
select trigger_count into expected from system limit 1;

if(expected <> existing) then
  call SetErrorInfo(5, 7, Concat('SystemCheckTriggerState() fuer Datenbank ',DB,'\r\nErwartet: ',expected,' / Aktuell: ', existing));
end if; 
END//
DELIMITER ;

-- Exportiere Struktur von Prozedur juvtest.SystemConfigureConnection
DROP PROCEDURE IF EXISTS `SystemConfigureConnection`;
DELIMITER //
CREATE DEFINER=CURRENT_USER PROCEDURE `SystemConfigureConnection`(
   IN `p_anwender` VARCHAR(50),
   IN `p_rechner` VARCHAR(50)

)
BEGIN
declare checkid int;

/* Global */
SET @@LC_TIME_NAMES='de_DE';

-- Sessionvariable
SET @@session.innodb_lock_wait_timeout = 1;

/* Debug usw. Variablen */
SET @DISABLE_TRIGGER=0;
SET @DEBUG_LOGSETERROR=0;
SET @DEBUG_LOGGING=0;

-- Kann in einer Funktion benutzt werden, muss aber dort wieder zurueck gesetzt werden!
-- Was passiert, wenn mehrere Funktionen gleichzeitig auf diese Variable zurueckgreifen?
set @COUNTER=0;

/* Wird gesetzt und freigegeben in Routinen, die nie selbstaendig aufgerufen werden,
sondern immer von anderen 
CALLING => Die erste aufrufende Prozedure. Wird also nur in Prozeduren gesetzt, die nie von
anderen Prozeduren aufgerufen werden und darf von aufgerufenen Prozeduren nicht gesetzt werden!
CURRENT => Der aktuelle Trigger oder Prozedure. Letztere ist eine, die nie selbststaendig aufgerufen
werden kann, sondern eine abhaengige Unterroutine.
MULTIPLE_PROCEDURE => gibt es nocht nicht. Eine, die selbstaendig als auch abhaengig augerufen werden kann.
FEHLERTYP: -1=alte Version, 0=default,1=Tabelle,2=Info
*/
set @CURRENT_TRIGGER="";
set @CURRENT_PROCEDURE="";
set @CALLING_PROCEDURE="";

/* SetError Variablen */
SET @FEHLER_TITEL='';
SET @FEHLER_MELDUNG='';
SET @FEHLER_TABELLE='';
SET @FEHLER_FELD='';
SET @FEHLER_NR=0;
SET @FEHLER_TYP=0;
SET @FEHLER_INFO='';

/* -------------------------------*/
/* !!! Einrichtungsprozeduren !!! */
/* -------------------------------*/

-- Windowsanmeldung
SET @SYS_ANWENDER=p_anwender;
SET @SYS_RECHNER=p_rechner;

-- call SystemCheckTriggerState('juvtest');

END//
DELIMITER ;

-- Exportiere Struktur von Ereignis juvtest.Event_Sperrfreigabe
DROP EVENT IF EXISTS `Event_Sperrfreigabe`;
DELIMITER //
CREATE DEFINER=CURRENT_USER EVENT `Event_Sperrfreigabe` ON SCHEDULE EVERY 1 DAY STARTS '2017-05-15 06:00:00' ON COMPLETION PRESERVE ENABLE DO BEGIN
declare IDEreignis int;
declare fehler tinyint(1) default FALSE;
declare anzahl int;
   DECLARE CONTINUE HANDLER FOR SQLEXCEPTION
   BEGIN       
       set fehler = TRUE;             
   END;
   
call systemconfigureconnection("EVENTSCHEDULER","SERVER");

insert into system_ereignisprotokoll (ereignis, beginn) values ("Sperrfreigabe", current_timestamp);
set IDEreignis = LAST_INSERT_ID();
set fehler = FALSE;

delete from system_satzsperren;
set anzahl = ROW_COUNT();

if(fehler = FALSE) then
      update system_ereignisprotokoll set ende = current_timestamp, status = 1,
            meldung = concat(anzahl, " haengende Sperren freigegeben")
            where id_sys_ereignisprotokoll = IDEreignis;            
else
      update system_ereignisprotokoll set ende = current_timestamp, status = -1,
            name_tabelle = "system_satzsperren", 
            meldung = concat("[", @FEHLER_NR, "]: ", @FEHLER_MELDUNG)
            where id_sys_ereignisprotokoll = IDEreignis;   
end if;



END//
DELIMITER ;




SET SESSION sql_mode = "NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO";
ALTER TABLE vt_artikel_stamm CHANGE inet_jn internet_sperre TINYINT(1);
ALTER TABLE werk_stamm CHANGE inet_jn internet_sperre TINYINT(1);
ALTER TABLE werk_beteiligte CHANGE vtdatum vertrag_datum DATE;
ALTER TABLE werk_beteiligte CHANGE vtablauf vertrag_ende DATE;
ALTER TABLE werk_beteiligte CHANGE vertrdat abrechnen_von DATE;
ALTER TABLE werk_beteiligte CHANGE vertrbis abrechnen_bis DATE;
ALTER TABLE werk_beteiligte CHANGE abrechjn abrech_sperre TINYINT(1);
ALTER TABLE werk_ur_erst_auff CHANGE ur_erst_kz urauffuehrung TINYINT(1);
ALTER TABLE `werk_stamm` CHANGE COLUMN `port_id` `port_id` CHAR(30) NULL DEFAULT NULL COLLATE 'latin1_german2_ci' AFTER `anl_dat`;

ALTER TABLE vt_artikel_div_titel DROP index unq_vt_artikel_div_titel_k1;
ALTER TABLE vt_artikel_div_titel DROP index vt_artikel_div_titel_k2;
ALTER TABLE vt_artikel_div_titel ADD INDEX vt_artikel_div_titel_k1 (artikelnr);
ALTER TABLE vt_artikel_div_titel ADD INDEX vt_artikel_div_titel_k2 (div_titel);
ALTER TABLE vt_artikel_div_titel DROP COLUMN lfdnr;

ALTER TABLE werk_gema_nummern ADD COLUMN `standard_dbw` TINYINT(1) NULL DEFAULT NULL AFTER `gemanr`;
update werk_gema_nummern A
left join werk_stamm B
on B.werknr = A.werknr
set A.standard_dbw = 1
where A.werknr = B.werknr and B.gemanr = A.gemanr and B.fassung_nr = A.fassung_nr;




/*!40101 SET SQL_MODE=IFNULL(@OLD_SQL_MODE, '') */;
/*!40014 SET FOREIGN_KEY_CHECKS=IF(@OLD_FOREIGN_KEY_CHECKS IS NULL, 1, @OLD_FOREIGN_KEY_CHECKS) */;
/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;
